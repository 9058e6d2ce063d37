// Weights: the untagged union on buffered content, its written forms,
// to_weights_and_invert and the random constructors.
#include "src/weights/weights.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/random_values.hpp"
#include "tests/cpp/shared_records/content.hpp"

namespace {

using record::Content;
using shared_records_test::content;
using weights::Weights;
using weights::WeightsEntry;

// "w:invert" for each pair, space-separated.
std::string pairs_of(const Weights& w) {
  // to_weights_and_invert gives the same pairs for either variant: a plain list yields invert
  // false for each weight, and an entry with an absent or null invert also yields false.
  std::string out;
  for (const auto& [weight, invert] : w.to_weights_and_invert()) {
    if (!out.empty()) out += ' ';
    out += weight.to_string() + (invert ? ":true" : ":false");
  }
  return out;
}

// A list of numbers reads as variant 0. A list of entries, as maps or as [weight, invert] pairs,
// reads as variant 1. An empty list falls into variant 0. When written back, invert appears only
// if it was given and not null, and unknown keys are dropped.
TEST(Weights, ReadsEitherVariant) {
  struct Case {
    const char* in;
    size_t variant;
    const char* json;
    const char* pairs;
  } cases[] = {
      {"[1,0.5]", 0, "[1.0,0.5]", "1:false 0.5:false"},
      {"[]", 0, "[]", ""},
      {R"([{"weight":2},{"weight":0.25,"invert":true},{"weight":1,"invert":null}])", 1,
       R"([{"weight":2.0},{"weight":0.25,"invert":true},{"weight":1.0}])",
       "2:false 0.25:true 1:false"},
      {R"([{"weight":-3,"invert":false,"x":1}])", 1, R"([{"weight":-3.0,"invert":false}])",
       "-3:false"},
      {"[[2,true],[0.5,null]]", 1, R"([{"weight":2.0,"invert":true},{"weight":0.5}])",
       "2:true 0.5:false"},
  };
  for (const auto& c : cases) {
    auto r = record::from_content<Weights>(content(c.in));
    ASSERT_TRUE(r.ok()) << c.in << ": " << r.error().message;
    // index() is the position in the variant, so 0 is the plain list and 1 is the entry list.
    EXPECT_EQ(r.value().value.index(), c.variant) << c.in;
    EXPECT_EQ(record::to_json(r.value()), c.json);
    EXPECT_EQ(pairs_of(r.value()), c.pairs) << c.in;
  }
}

// Every failure collapses into one message. Mixed lists, an entry without weight, a wrong-typed
// invert, a pair of the wrong length, a non-list, and a number too large for a decimal (1e30) all
// match neither variant.
TEST(Weights, NoVariantMatches) {
  const char* cases[] = {
      R"([1,{"weight":1}])",
      R"([{"invert":true}])",
      "[true]",
      R"([1.5,"2"])",
      "[[2]]",
      "[[2,true,1]]",
      R"([{"weight":1,"invert":1}])",
      "1",
      "{}",
      "null",
      "[1e30]",
  };
  for (const char* in : cases) {
    EXPECT_EQ(shared_records_test::read_error<Weights>(content(in)),
              "data did not match any variant of untagged enum Weights")
        << in;
  }
}

// When WeightsEntry is read on its own, it keeps the specific error that the untagged Weights read
// replaces.
TEST(WeightsEntry, ReadingErrors) {
  struct Case {
    const char* in;
    const char* expected;
  } cases[] = {
      {R"({"invert":true})", "missing field `weight`"},
      {"[1]", "invalid length 1, expected struct WeightsEntry with 2 elements"},
      {"1", "invalid type: integer `1`, expected struct WeightsEntry"},
      {R"({"weight":"1"})", R"(invalid type: string "1", expected a number)"},
      {R"({"weight":1,"invert":1})", "invalid type: integer `1`, expected a boolean"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shared_records_test::read_error<WeightsEntry>(content(c.in)), c.expected) << c.in;
  }
}

// An empty source draws variant 0 with no items, and an entry with weight 0 and no invert. Draws
// nested under the guard fail.
TEST(WeightsRandom, ExhaustedSource) {
  rng::Unstructured empty(std::span<const uint8_t>{});
  auto w = record::draw<Weights>(empty);
  ASSERT_TRUE(w.ok());
  EXPECT_EQ(w.value().value.index(), 0u);
  EXPECT_EQ(record::to_json(w.value()), "[]");
  auto e = record::draw<WeightsEntry>(empty);
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(record::to_json(e.value()), R"({"weight":0.0})");
  auto nested =
      rng::with_recursion_guard<Weights>(empty, [&] { return record::draw<Weights>(empty); });
  EXPECT_FALSE(nested.ok());
  auto nested_entry = rng::with_recursion_guard<WeightsEntry>(
      empty, [&] { return record::draw<WeightsEntry>(empty); });
  EXPECT_FALSE(nested_entry.ok());
}

// Each draw must use up its bytes exactly, so a change in how many bytes an item takes shows up
// here.
TEST(WeightsRandom, DrawsVariantThenItems) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* json;
  } cases[] = {
      // choose(2) = 0: a plain list; one item (1.5f), then the list ends.
      {{0, 0, 0, 0, 1, 0x00, 0x00, 0xC0, 0x3F, 0}, "[1.5]"},
      // choose(2) = 1: entries; one entry (1.0f, invert given and true), end.
      {{0, 0, 0, 0x80, 1, 0x00, 0x00, 0x80, 0x3F, 1, 1, 0}, R"([{"weight":1.0,"invert":true}])"},
      // An entry whose float the conversion refuses (infinity) weighs 0;
      // invert not given.
      {{0, 0, 0, 0x80, 1, 0x00, 0x00, 0x80, 0x7F, 0, 0}, R"([{"weight":0.0}])"},
  };
  for (const auto& c : cases) {
    rng::Unstructured u(c.bytes);
    auto r = record::draw<Weights>(u);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(record::to_json(r.value()), c.json);
    EXPECT_TRUE(u.is_empty()) << c.json;
  }
}

}  // namespace

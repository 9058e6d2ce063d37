/*
 * Checks the helpers behind vector-field checks: inputs_equal compares two input values in depth,
 * random_subsets draws sorted index subsets from an RNG, subset_text formats one subset, and
 * validate_input_against_schema checks only array lengths against the schema. Each equality row is
 * run in both argument orders, so the table also checks that the comparison gives the same answer
 * either way.
 */
#include "src/functions/check/vector_fields_support.hpp"

#include <gtest/gtest.h>

#include <set>

#include "tests/cpp/functions/check/check_test_support.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

namespace vf = functions::check::check_vector_fields;
using functions::expression::input_schema::InputSchema;
using functions::expression::input_value::InputValue;

using check_test::value_of;

TEST(InputsEqual, Table) {
  constexpr std::string_view kImage = R"({"type":"image_url","image_url":{"url":"u"}})";
  constexpr std::string_view kImageAuto =
      R"({"type":"image_url","image_url":{"url":"u","detail":"auto"}})";
  const struct {
    std::string_view a, b;
    // Expected result for both argument orders.
    bool equal;
  } rows[] = {
      {R"({"a":1,"b":[true,"x"]})", R"({"b":[true,"x"],"a":1})", true},
      {R"({"a":1})", R"({"a":1,"b":2})", false},
      {R"({"a":1,"b":2})", R"({"a":1,"c":2})", false},
      {"1", "1.0", false},
      {"0.0", "-0.0", true},
      {"[1,2]", "[2,1]", false},
      {"[1,2]", "[1,2,3]", false},
      {R"("x")", R"("x")", true},
      {"true", "1", false},
      {kImage, kImage, true},
      {kImage, kImageAuto, false},
      {R"({"type":"video_url","video_url":{"url":"u"}})",
       R"({"type":"input_video","video_url":{"url":"u"}})", false},
      {R"({"type":"file","file":{"filename":"f"}})", R"({"type":"file","file":{"filename":"f"}})",
       true},
      {R"({"type":"file","file":{"filename":"f"}})", R"({"type":"file","file":{}})", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(vf::inputs_equal(value_of(row.a), value_of(row.b)), row.equal)
        << row.a << " " << row.b;
    EXPECT_EQ(vf::inputs_equal(value_of(row.b), value_of(row.a)), row.equal)
        << row.b << " " << row.a;
  }
  const InputValue nan{std::numeric_limits<double>::quiet_NaN()};
  // A NaN value is unequal even to itself, as in IEEE comparison.
  EXPECT_FALSE(vf::inputs_equal(nan, nan));
}

TEST(InputsEqual, LargeObjectsAnyOrder) {
  std::string a = "{", b = "{";
  for (int i = 0; i < 500; ++i) {
    // b holds the same 500 pairs as a in reverse order, so the equality depends only on keys and
    // values.
    a += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":" + std::to_string(i);
    b += (i ? "," : "") + std::string("\"k") + std::to_string(499 - i) +
         "\":" + std::to_string(499 - i);
  }
  EXPECT_TRUE(vf::inputs_equal(value_of(a + "}"), value_of(b + "}")));
  // One differing value after 500 equal pairs is enough to make them unequal.
  EXPECT_FALSE(vf::inputs_equal(value_of(a + ",\"z\":1}"), value_of(b + ",\"z\":2}")));
}

TEST(RandomSubsets, ShapeAndSeed) {
  rng::ChaCha12Rng g = rng::ChaCha12Rng::seed_from_u64(1);
  // With fewer than two indexes there are no subsets at all, whatever count is asked for.
  EXPECT_TRUE(vf::random_subsets(0, 5, g).empty());
  EXPECT_TRUE(vf::random_subsets(1, 5, g).empty());
  // With two indexes the only subset has both indexes, so every draw is {0, 1}.
  EXPECT_EQ(vf::random_subsets(2, 5, g), std::vector<vf::Subset>(5, vf::Subset{0, 1}));
  std::set<size_t> sizes;
  for (const auto& s : vf::random_subsets(6, 200, g)) {
    ASSERT_GE(s.size(), 2u);
    ASSERT_LE(s.size(), 6u);
    ASSERT_TRUE(std::is_sorted(s.begin(), s.end()));
    // A set of the same size means no index repeats.
    ASSERT_EQ(std::set<uint64_t>(s.begin(), s.end()).size(), s.size());
    ASSERT_LT(s.back(), 6u);
    sizes.insert(s.size());
  }
  EXPECT_EQ(sizes.size(), 5u);  // every size from 2 to 6 drawn
  rng::ChaCha12Rng a = rng::ChaCha12Rng::seed_from_u64(7), b = rng::ChaCha12Rng::seed_from_u64(7);
  // Equal seeds give equal subsets.
  EXPECT_EQ(vf::random_subsets(9, 5, a), vf::random_subsets(9, 5, b));
  // Indexes are joined with a comma and a space inside brackets.
  EXPECT_EQ(vf::subset_text({0, 2, 3}), "[0, 2, 3]");
}

TEST(ValidateInputAgainstSchema, ArrayLengthsOnly) {
  const std::string_view schema = R"({"type":"object","properties":{
      "items":{"type":"array","items":{"type":"array","items":{"type":"string"},"maxItems":1},
               "minItems":2},
      "name":{"type":"string"}},"required":["items","name","missing"]})";
  const struct {
    std::string_view value;
    std::string_view expected;  // empty: passes
  } rows[] = {
      {R"({"items":[[],["a"]]})", ""},
      {R"({"items":[["a"]]})", "VF23: root.items: array has 1 items but min_items is 2"},
      {R"({"items":[[],["a","b"]]})", "VF24: root.items[1]: array has 2 items but max_items is 1"},
      // Missing properties, wrong kinds and unknown keys are not looked at.
      {R"({})", ""},
      {R"({"items":"x","name":5,"other":[]})", ""},
      {R"([1])", ""},
  };
  const auto s = functions_test::read<InputSchema>(schema);
  for (const auto& row : rows) {
    auto r = vf::validate_input_against_schema(value_of(row.value), s, "root");
    // A passing value is shown as the empty string, so passes and failure messages compare in one
    // column.
    EXPECT_EQ(r.ok() ? "" : r.error().message, row.expected) << row.value;
  }
}

}  // namespace

// ResponseError: buffered-content reading (named and positional forms), the
// JSON form and the random constructor.
#include "src/error/response_error.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "lib/json/write.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/shared_records/content.hpp"

namespace {

using error::response_error::ResponseError;
using record::Content;
using record::ContentMap;
using shared_records_test::content;
using shared_records_test::map_of;
using shared_records_test::read_error;

// message holds any JSON value: null, negative numbers, or nested maps that keep their key order
// ("b" before "a"). Unknown keys such as "extra" are dropped. The list form is [code, message],
// and in the positional map key 0 is code, key 1 is message and key 2 is ignored.
TEST(ResponseError, ReadsAndWritesBack) {
  struct Case {
    Content in;
    const char* json;
  } cases[] = {
      {content(R"({"code":404,"message":"not found"})"), R"({"code":404,"message":"not found"})"},
      {content(R"({"code":1,"message":null})"), R"({"code":1,"message":null})"},
      {content(R"({"message":{"b":1,"a":[1,2.5]},"code":7,"extra":true})"),
       R"({"code":7,"message":{"b":1,"a":[1,2.5]}})"},
      {content(R"({"code":65535,"message":-1})"), R"({"code":65535,"message":-1})"},
      {content(R"([3,["x"]])"), R"({"code":3,"message":["x"]})"},
      // Keys by position; larger positions are skipped.
      {Content(ContentMap{{Content(uint64_t{1}), Content(std::string("m"))},
                          {Content(uint64_t{0}), Content(uint64_t{2})},
                          {Content(uint64_t{2}), Content(true)}}),
       R"({"code":2,"message":"m"})"},
  };
  // Every case must read, and the written JSON always puts code before message, whatever the input
  // order.
  for (const auto& c : cases) {
    auto r = record::from_content<ResponseError>(c.in);
    ASSERT_TRUE(r.ok()) << c.json << ": " << r.error().message;
    EXPECT_EQ(record::to_json(r.value()), c.json);
  }
}

// code is a u16, so 65536 and -1 are out of range while strings and floats are the wrong type. The
// list form needs exactly two elements: too few reports "struct ... with 2 elements", and too many
// reports "expected 2 elements in sequence".
TEST(ResponseError, ReadingErrors) {
  struct Case {
    Content in;
    const char* expected;
  } cases[] = {
      {content(R"({"code":1})"), "missing field `message`"},
      {content(R"({"message":1})"), "missing field `code`"},
      {content(R"({})"), "missing field `code`"},
      {map_of({{"code", Content(uint64_t{1})}, {"code", Content(uint64_t{2})}}),
       "duplicate field `code`"},
      {map_of({{"code", Content(uint64_t{1})}, {"message", Content()}, {"message", Content()}}),
       "duplicate field `message`"},
      {content(R"({"code":65536,"message":1})"), "invalid value: integer `65536`, expected u16"},
      {content(R"({"code":-1,"message":1})"), "invalid value: integer `-1`, expected u16"},
      {content(R"({"code":"1","message":1})"), R"(invalid type: string "1", expected u16)"},
      {content(R"({"code":1.0,"message":1})"), "invalid type: floating point `1.0`, expected u16"},
      {content(R"([1])"), "invalid length 1, expected struct ResponseError with 2 elements"},
      {content(R"([])"), "invalid length 0, expected struct ResponseError with 2 elements"},
      {content(R"([1,2,3])"), "invalid length 3, expected 2 elements in sequence"},
      {content(R"(true)"), "invalid type: boolean `true`, expected struct ResponseError"},
      {content(R"("e")"), R"(invalid type: string "e", expected struct ResponseError)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_error<ResponseError>(c.in), c.expected) << c.expected;
  }
}

TEST(ResponseErrorRandom, DrawsCodeThenMessage) {
  // u16 404, then a scalar (false) chosen as a boolean (choice 1 of 4): true.
  const std::vector<uint8_t> bytes = {0x94, 0x01, 0x00, 0x00, 0x00, 0x00, 0x40, 0x01};
  // The draw reads code first and then message, and is_empty below checks that nothing is left.
  rng::Unstructured u(bytes);
  auto r = record::draw<ResponseError>(u);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(record::to_json(r.value()), R"({"code":404,"message":true})");
  EXPECT_TRUE(u.is_empty());
}

// A plain draw on an empty source does not fail: code becomes 0 and message becomes null.
TEST(ResponseErrorRandom, ExhaustedSourceAndRecursionGuard) {
  rng::Unstructured empty(std::span<const uint8_t>{});
  auto r = record::draw<ResponseError>(empty);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(record::to_json(r.value()), R"({"code":0,"message":null})");
  // A second construction begun on an empty source while one is running
  // fails instead of nesting.
  auto nested = rng::with_recursion_guard<ResponseError>(
      empty, [&] { return record::draw<ResponseError>(empty); });
  ASSERT_FALSE(nested.ok());
  EXPECT_EQ(nested.error(), rng::BuildError::kNotEnoughData);
  // The guard is released afterwards.
  EXPECT_TRUE(record::draw<ResponseError>(empty).ok());
}

// The copy's message object is changed through as_object(). The original must stay as it was, and
// the two must then compare unequal.
TEST(ResponseError, CopiesAreDeep) {
  auto r = record::from_content<ResponseError>(content(R"({"code":1,"message":{"a":[1]}})"));
  ASSERT_TRUE(r.ok());
  ResponseError copy = r.value();
  copy.message.as_object().set("b", json::Value(true));
  EXPECT_EQ(record::to_json(r.value()), R"({"code":1,"message":{"a":[1]}})");
  EXPECT_NE(copy, r.value());
}

}  // namespace

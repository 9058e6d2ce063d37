/*
 * Checks InputSchema::validate_input against a table of schema and value pairs read from JSON,
 * then against non-finite numbers and bounds built directly in code, and then against an object
 * schema with many properties. For each row the schema is read through functions_test::read and
 * the value through value_of, and the boolean result is compared with the row. The table shows the
 * rules validation keeps: how objects, arrays, strings, enums, integers, numbers, any-of and media
 * kinds each accept or reject a value.
 */
#include <cmath>
#include <limits>

#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

using functions::expression::input_schema::InputSchema;
using functions::expression::input_value::InputValue;

// One table entry: the schema and the value as JSON text, and whether validate_input is expected
// to accept the value.
struct Row {
  std::string_view schema;
  std::string_view value;
  bool expected;
};

// Parses the text, then converts it to an InputValue; each failure is recorded with the text. On a
// failed conversion it returns a default InputValue so the table keeps running, and that row's
// expectation is then judged against the default.
InputValue value_of(std::string_view json_text) {
  auto v = json::parse(json_text);
  EXPECT_TRUE(v.ok()) << json_text;
  auto r = InputValue::from_json(v.value());
  EXPECT_TRUE(r.ok()) << json_text;
  return r.ok() ? std::move(r).value() : InputValue{};
}

// An image_url part with a url, which the image schema accepts and the object and video schemas
// reject.
constexpr std::string_view kImage = R"({"type":"image_url","image_url":{"url":"u"}})";

TEST(ValidateInput, TruthTable) {
  const std::string_view object_ab =
      R"({"type":"object","properties":{"a":{"type":"string"}},"required":["a","b"]})";
  const std::string_view object_a = R"({"type":"object","properties":{"a":{"type":"string"}}})";
  const std::string_view integer = R"({"type":"integer","minimum":0,"maximum":10})";
  const std::string_view number = R"({"type":"number","maximum":1.5})";
  const std::string_view booleans = R"({"type":"array","items":{"type":"boolean"},"minItems":1})";
  // A required key that is missing from properties is not enforced: {"a":"x"} passes required
  // ["a","b"]. An empty anyOf matches nothing, so its arrays pass only when they have no items,
  // and minItems 3 with maxItems 1 rejects every array. An integral value outside the bounds still
  // fails, as 1e300 does against maximum 10, and 18446744073709551615 counts as an integer.
  const Row rows[] = {
      // Object: properties in order; "required" only for properties.
      {object_ab, R"({"a":"x"})", true},
      {object_ab, R"({})", false},
      {object_a, R"({})", true},
      {object_a, R"({"a":1})", false},
      {object_a, R"({"a":"x","z":5})", true},
      {object_a, kImage, false},
      {object_a, R"([])", false},
      {R"({"type":"object","properties":{},"required":["a"]})", R"({})", true},
      // Array: bounds, then every item.
      {booleans, R"([])", false},
      {booleans, R"([true,false])", true},
      {booleans, R"([true,1])", false},
      {R"({"type":"array","items":{"anyOf":[]},"minItems":3,"maxItems":1})", R"([])", false},
      {R"({"type":"array","items":{"anyOf":[]},"maxItems":0})", R"([])", true},
      {R"({"type":"array","items":{"type":"string"},"maxItems":1})", R"(["a","b"])", false},
      // String and enum.
      {R"({"type":"string"})", R"("x")", true},
      {R"({"type":"string","enum":[]})", R"("")", false},
      {R"({"type":"string","enum":["A"]})", R"("a")", false},
      {R"({"type":"string","enum":["a","A"]})", R"("A")", true},
      {R"({"type":"string"})", R"(["text","hi"])", false},
      // Integer: integral numbers count, bounds inclusive.
      {integer, "10", true},
      {integer, "0", true},
      {integer, "11", false},
      {integer, "-1", false},
      {integer, "3.0", true},
      {integer, "-0.0", true},
      {integer, "3.5", false},
      {integer, "1e300", false},
      {R"({"type":"integer"})", "1e300", true},
      {R"({"type":"integer","minimum":9223372036854775807})", "1e19", true},
      {R"({"type":"integer","maximum":-9223372036854775808})", "-1e19", true},
      {R"({"type":"integer"})", R"("1")", false},
      {R"({"type":"integer"})", "true", false},
      {R"({"type":"integer"})", "18446744073709551615", true},
      // Number: integers count through the nearest float.
      {number, "1", true},
      {number, "1.5", true},
      {number, "2", false},
      {R"({"type":"number","minimum":2})", "1.9999", false},
      // Boolean.
      {R"({"type":"boolean"})", "false", true},
      {R"({"type":"boolean"})", "0", false},
      {R"({"type":"boolean"})", "1", false},
      // Any-of.
      {R"({"anyOf":[]})", "5", false},
      {R"({"anyOf":[{"type":"integer"},{"type":"string"}]})", "5", true},
      {R"({"anyOf":[{"type":"integer"},{"type":"string"}]})", R"("x")", true},
      {R"({"anyOf":[{"type":"integer"},{"type":"string"}]})", "true", false},
      // Media kinds by part kind; a text part fits none.
      {R"({"type":"image"})", kImage, true},
      {R"({"type":"image"})", R"({"type":"image_url","image_url":{"detail":"low"}})", false},
      {R"({"type":"audio"})", R"({"type":"input_audio","input_audio":{"data":"","format":""}})",
       true},
      {R"({"type":"video"})", R"({"type":"input_video","video_url":{"url":"u"}})", true},
      {R"({"type":"video"})", R"({"type":"video_url","video_url":{"url":"u"}})", true},
      {R"({"type":"video"})", kImage, false},
      {R"({"type":"file"})", R"({"type":"file","file":{}})", true},
      {R"({"type":"file"})", R"({"type":"video_url","video_url":{"url":"u"}})", false},
      {R"({"type":"string"})", R"({"type":"text","text":"hi"})", false},
      {R"({"type":"image"})", R"({"type":"text","text":"hi"})", false},
      {R"({"type":"file"})", R"("file")", false},
  };
  // Each row reads its schema afresh, and prints both texts on a mismatch.
  for (const auto& row : rows) {
    auto schema = functions_test::read<InputSchema>(row.schema);
    EXPECT_EQ(schema.validate_input(value_of(row.value)), row.expected)
        << row.schema << " against " << row.value;
  }
}

// NaN and both infinities are never integers. Against maximum 1.5, NaN and -inf pass while +inf
// fails, so a NaN value is not caught by that bound.
TEST(ValidateInput, NonFiniteValuesAndBounds) {
  const double nan = std::nan("");
  const double inf = std::numeric_limits<double>::infinity();
  auto integer = functions_test::read<InputSchema>(R"({"type":"integer"})");
  EXPECT_FALSE(integer.validate_input(InputValue{nan}));
  EXPECT_FALSE(integer.validate_input(InputValue{inf}));
  EXPECT_FALSE(integer.validate_input(InputValue{-inf}));

  auto number = functions_test::read<InputSchema>(R"({"type":"number","maximum":1.5})");
  EXPECT_TRUE(number.validate_input(InputValue{nan}));
  EXPECT_FALSE(number.validate_input(InputValue{inf}));
  EXPECT_TRUE(number.validate_input(InputValue{-inf}));

  // NaN and infinite bounds are set on the schema struct directly, because JSON text cannot carry
  // them. With NaN on both sides, 5 is still expected to pass.
  functions::expression::input_schema::NumberInputSchema nan_bounds;
  nan_bounds.minimum = nan;
  nan_bounds.maximum = nan;
  EXPECT_TRUE(InputSchema{nan_bounds}.validate_input(InputValue{int64_t{5}}));
  functions::expression::input_schema::NumberInputSchema infinite_bounds;
  infinite_bounds.minimum = -inf;
  infinite_bounds.maximum = inf;
  // Infinite bounds are inclusive: +inf lies within [-inf, inf].
  EXPECT_TRUE(InputSchema{infinite_bounds}.validate_input(InputValue{inf}));
}

// 20000 properties on each side. Only changing the very last value breaks validation, so every
// property is checked against its schema, not just the first few.
TEST(ValidateInput, LargeObjectsAreLookedUpByKey) {
  // Both sides large: a linear search per property would be quadratic.
  constexpr int kKeys = 20000;
  functions::expression::input_schema::ObjectInputSchema schema;
  InputValue::Object value;
  for (int i = 0; i < kKeys; ++i) {
    std::string key = "k" + std::to_string(i);
    schema.properties.entries.emplace_back(
        key, functions_test::read<InputSchema>(R"({"type":"integer"})"));
    value.entries.emplace_back(key, InputValue{int64_t{i}});
  }
  // The one required key is present, so only the property types decide the result.
  schema.required = std::vector<std::string>{"k0"};
  EXPECT_TRUE(InputSchema{schema}.validate_input(InputValue{value}));
  // The last value becomes a string, which no longer fits its integer schema.
  value.entries.back().second = InputValue{std::string("x")};
  EXPECT_FALSE(InputSchema{schema}.validate_input(InputValue{value}));
}

}  // namespace

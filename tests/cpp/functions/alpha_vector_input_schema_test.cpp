/*
 * Tests how the alpha vector function's input schema and input value expression are read from
 * JSON, written back, transpiled, and drawn from random bytes. Each JSON case goes through the
 * shared read and write helpers and is compared with either the expected text or an "error: "
 * message. Transpiling turns the schema into a plain object schema whose items field becomes a
 * required array. Random draws consume a byte source, and an empty source still succeeds and
 * yields the smallest value.
 */
#include "src/functions/alpha_vector/expression/input_schema.hpp"
#include "src/functions/alpha_vector/expression/input_value.hpp"
#include "src/random_values.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

using functions::alpha_vector::expression::input_schema::VectorFunctionInputSchema;
using functions_test::Case;

// Reads the schema from JSON text, moves it into transpile so the schema is consumed, and writes
// the transpiled schema back as JSON.
std::string transpiled(std::string_view text) {
  auto schema = functions_test::read<VectorFunctionInputSchema>(text);
  return record::to_json(std::move(schema).transpile());
}

TEST(VectorFunctionInputSchema, ReadsAndWrites) {
  // The cases show that unknown fields are dropped, a null context is written as absent, and
  // context is written before items. A two-element array is read by position as context then
  // items. Errors name the missing field, the failed untagged match, or the wrong type.
  const Case cases[] = {
      {R"({"items":{"type":"string"},"x":1})", R"({"items":{"type":"string"}})"},
      {R"({"items":{"type":"string"},"context":null})", R"({"items":{"type":"string"}})"},
      {R"({"items":{"type":"string"},"context":{"type":"object","properties":{}}})",
       R"({"context":{"type":"object","properties":{}},"items":{"type":"string"}})"},
      {R"({"context":{"type":"object","properties":{}}})", "error: missing field `items`"},
      {R"({"items":{"type":"nope"}})",
       "error: data did not match any variant of untagged enum InputSchema"},
      {R"({"items":{"type":"string"},"context":{"type":"string"}})",
       "error: unknown variant `string`, expected `object`"},
      {"5", "error: invalid type: integer `5`, expected struct VectorFunctionInputSchema"},
      {R"([null,{"type":"boolean"}])", R"({"items":{"type":"boolean"}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(functions_test::round_trip<VectorFunctionInputSchema>(c.input), c.expected)
        << c.input;
  }
}

TEST(VectorFunctionInputSchema, Transpiles) {
  // A lone items schema becomes a required array field with minItems 2 that wraps the item schema
  // unchanged.
  EXPECT_EQ(transpiled(R"({"items":{"type":"string"}})"),
            R"({"type":"object","properties":{"items":{"type":"array","minItems":2,)"
            R"("items":{"type":"string"}}},"required":["items"]})");
  // With a context, context comes first in both properties and required. Its description,
  // properties and required list are copied as given, even though "z" names no property.
  EXPECT_EQ(
      transpiled(
          R"({"context":{"type":"object","description":"c","properties":{"k":{"type":"file"}},)"
          R"("required":["z"]},"items":{"anyOf":[]}})"),
      R"({"type":"object","properties":{"context":{"type":"object","description":"c",)"
      R"("properties":{"k":{"type":"file"}},"required":["z"]},"items":{"type":"array",)"
      R"("minItems":2,"items":{"anyOf":[]}}},"required":["context","items"]})");
}

TEST(VectorFunctionInputSchema, Random) {
  std::vector<uint8_t> none;
  rng::Unstructured empty(none);
  // With no bytes left, the draw picks no context and an items schema of anyOf with no options.
  auto r = record::draw<VectorFunctionInputSchema>(empty);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(record::to_json(r.value()), R"({"items":{"anyOf":[]}})");

  // A context (from its tag on, nothing drawn), then a file item schema.
  std::vector<uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  rng::Unstructured u(bytes);
  auto with_context = record::draw<VectorFunctionInputSchema>(u);
  ASSERT_TRUE(with_context.ok());
  EXPECT_EQ(record::to_json(with_context.value()),
            R"({"context":{"type":"object","properties":{}},"items":{"type":"file"}})");
}

using functions::alpha_vector::expression::input_value::VectorFunctionInputValueExpression;

// Reading items first but writing context first shows the written field order is fixed, not taken
// from the input.
TEST(VectorFunctionInputValueExpression, WritesContextFirstAndCopiesDeeply) {
  auto value = functions_test::read<VectorFunctionInputValueExpression>(
      R"({"items":{"$jmespath":"input.items"},"context":{"$special":"input"}})");
  // The copy is independent: resetting its context below leaves the original's context in place.
  VectorFunctionInputValueExpression copy = value.clone();
  copy.context.reset();
  EXPECT_EQ(record::to_json(value),
            R"({"context":{"$special":"input"},"items":{"$jmespath":"input.items"}})");
  EXPECT_EQ(record::to_json(copy), R"({"items":{"$jmespath":"input.items"}})");
}

TEST(VectorFunctionInputValueExpression, Random) {
  std::vector<uint8_t> none;
  rng::Unstructured empty(none);
  // An empty source draws no context and a JMESPath items expression with empty text.
  auto r = record::draw<VectorFunctionInputValueExpression>(empty);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(record::to_json(r.value()), R"({"items":{"$jmespath":""}})");

  // Context present: kind 1 of 3 (starlark) and the text "c", whose length
  // (1 mod 10 remaining bytes) comes off the end; then the items: kind 2
  // (special) and special 0.
  std::vector<uint8_t> bytes = {1, 0, 0, 0, 0x80, 'c', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1};
  rng::Unstructured u(bytes);
  auto drawn = record::draw<VectorFunctionInputValueExpression>(u);
  ASSERT_TRUE(drawn.ok());
  EXPECT_EQ(record::to_json(drawn.value()),
            R"({"context":{"$starlark":"c"},"items":{"$special":"input"}})");
}

}  // namespace

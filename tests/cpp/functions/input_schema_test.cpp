/*
 * Checks how input schemas are read from JSON and written back: each kind's fixed key order, the
 * inputs that match no kind, the object schema read directly, non-finite number bounds, deep
 * clones and deep nesting. InputSchema is read as an untagged enum, so any failure inside it
 * collapses into one text. The object schema read on its own instead reports the specific field
 * error.
 */
#include "src/functions/expression/input_schema.hpp"

#include <cmath>
#include <limits>

#include "tests/cpp/functions/test_support.hpp"

namespace {

using functions::expression::input_schema::InputSchema;
using functions::expression::input_schema::NumberInputSchema;
using functions::expression::input_schema::ObjectInputSchema;
using functions_test::Case;
using functions_test::round_trip;

// The only failure text InputSchema gives, whatever failed inside the kind that was tried.
constexpr std::string_view kNoMatch =
    "error: data did not match any variant of untagged enum InputSchema";

TEST(InputSchema, ReadsEachKindAndWritesItsKeyOrder) {
  // Integer bounds cover the full signed 64-bit range and maxItems the full unsigned one. Number
  // bounds are written as floats: 3 becomes 3.0, and 18446744073709551615 becomes
  // 1.8446744073709552e+19. Duplicate required names and the order of properties (b before a) are
  // kept as given, and null optional fields are written as absent.
  const Case cases[] = {
      {R"({"anyOf":[]})", R"({"anyOf":[]})"},
      {R"({"properties":{},"type":"object","required":["a","a"],"description":"d"})",
       R"({"type":"object","description":"d","properties":{},"required":["a","a"]})"},
      {R"({"items":{"type":"boolean"},"maxItems":3,"minItems":1,"type":"array"})",
       R"({"type":"array","minItems":1,"maxItems":3,"items":{"type":"boolean"}})"},
      {R"({"type":"array","maxItems":18446744073709551615,"items":{"anyOf":[]}})",
       R"({"type":"array","maxItems":18446744073709551615,"items":{"anyOf":[]}})"},
      {R"({"type":"string","enum":["x"]})", R"({"type":"string","enum":["x"]})"},
      {R"({"type":"string","enum":[]})", R"({"type":"string","enum":[]})"},
      {R"({"maximum":9223372036854775807,"minimum":-9223372036854775808,"type":"integer"})",
       R"({"type":"integer","minimum":-9223372036854775808,"maximum":9223372036854775807})"},
      {R"({"type":"number","minimum":3,"maximum":2.5})",
       R"({"type":"number","minimum":3.0,"maximum":2.5})"},
      {R"({"type":"number","minimum":18446744073709551615})",
       R"({"type":"number","minimum":1.8446744073709552e+19})"},
      {R"({"description":"b","type":"boolean"})", R"({"type":"boolean","description":"b"})"},
      {R"({"type":"image"})", R"({"type":"image"})"},
      {R"({"type":"audio"})", R"({"type":"audio"})"},
      {R"({"type":"video"})", R"({"type":"video"})"},
      {R"({"type":"file","description":null})", R"({"type":"file"})"},
      // Any-of is tried first and ignores every other key.
      {R"({"anyOf":[{"type":"string"}],"type":"integer","minimum":1})",
       R"({"anyOf":[{"type":"string"}]})"},
      // A malformed "anyOf" is ignored by the kind that does match.
      {R"({"type":"string","anyOf":5})", R"({"type":"string"})"},
      {R"({"type":"string","description":null,"enum":null,"extra":1})", R"({"type":"string"})"},
      {R"({"type":"object","properties":{"b":{"type":"file"},"a":{"anyOf":[]}}})",
       R"({"type":"object","properties":{"b":{"type":"file"},"a":{"anyOf":[]}}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(round_trip<InputSchema>(c.input), c.expected) << c.input;
}

TEST(InputSchema, MatchesNoKind) {
  // Each input here fails for a different reason. Object lacks properties, array lacks items, and
  // an integer bound is 1.0 or 2^63, one past the signed 64-bit limit. The type is a capitalised
  // word, minItems is negative or fractional, or enum holds a number. A description is not a
  // string, a nested schema is unknown, or required is not a list. The last four are an empty
  // object and bare values.
  const std::string_view inputs[] = {
      R"({"type":"object"})",
      R"({"type":"array"})",
      R"({"type":"integer","minimum":1.0})",
      R"({"type":"integer","maximum":9223372036854775808})",
      R"({"type":"String"})",
      R"({"type":"array","minItems":-1,"items":{"anyOf":[]}})",
      R"({"type":"array","minItems":1.5,"items":{"anyOf":[]}})",
      R"({"type":"string","enum":[1]})",
      R"({"type":"string","description":5})",
      R"({"type":"object","properties":{"a":{"type":"nope"}}})",
      R"({"type":"object","properties":{},"required":"a"})",
      R"({"anyOf":[{"type":"nope"}]})",
      R"({})",
      R"("string")",
      R"(null)",
      R"(5)",
  };
  // Every row must give exactly kNoMatch, not a field-specific message.
  for (auto input : inputs) EXPECT_EQ(round_trip<InputSchema>(input), kNoMatch) << input;
}

TEST(InputSchema, ObjectSchemaReadOnItsOwn) {
  // Read directly, the object schema reports which field is missing or which tag is wrong. Its
  // list form runs type, description, properties, required, with null for absent fields. A bad
  // property value still fails through the nested InputSchema's untagged text.
  const Case cases[] = {
      {R"({"type":"object","properties":{}})", R"({"type":"object","properties":{}})"},
      {R"({"properties":{}})", "error: missing field `type`"},
      {R"({})", "error: missing field `type`"},
      {R"({"type":"object"})", "error: missing field `properties`"},
      {R"({"type":"Object","properties":{}})",
       "error: unknown variant `Object`, expected `object`"},
      {R"(5)", "error: invalid type: integer `5`, expected struct ObjectInputSchema"},
      {R"(["object",null,{},null])", R"({"type":"object","properties":{}})"},
      {R"({"type":"object","properties":{"a":5}})",
       "error: data did not match any variant of untagged enum InputSchema"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(round_trip<ObjectInputSchema>(c.input), c.expected) << c.input;
  }
}

TEST(InputSchema, NonFiniteNumberBoundsWriteAsNull) {
  NumberInputSchema n;
  // Both NaN and infinity must be written as null, since JSON has no literal for either.
  n.minimum = std::nan("");
  n.maximum = std::numeric_limits<double>::infinity();
  EXPECT_EQ(record::to_json(InputSchema{n}), R"({"type":"number","minimum":null,"maximum":null})");
}

// Adding "b" to the copy's nested properties must leave the original untouched. In the copy, "b"
// follows "a", and a default InputSchema writes as an empty anyOf.
TEST(InputSchema, CloneIsDeep) {
  auto original = functions_test::read<InputSchema>(
      R"({"type":"array","items":{"type":"object","properties":{"a":{"type":"string"}}}})");
  InputSchema copy = original.clone();
  auto& array = std::get<functions::expression::input_schema::ArrayInputSchema>(copy.value);
  std::get<ObjectInputSchema>(array.items->value).properties.set("b", InputSchema{});
  EXPECT_EQ(record::to_json(original),
            R"({"type":"array","items":{"type":"object","properties":{"a":{"type":"string"}}}})");
  EXPECT_EQ(record::to_json(copy), R"({"type":"array","items":{"type":"object","properties":)"
                                   R"({"a":{"type":"string"},"b":{"anyOf":[]}}}})");
}

TEST(InputSchema, DeepNestingReadsWithinTheParserBound) {
  std::string text;
  constexpr int kDepth = 200;
  // 200 array schemas are nested, each one's items opening the next, with a string schema at the
  // bottom.
  for (int i = 0; i < kDepth; ++i) text += R"({"type":"array","items":)";
  text += R"({"type":"string"})";
  for (int i = 0; i < kDepth; ++i) text += "}";
  // At depth 200 the text must read and write back unchanged, with no depth error.
  EXPECT_EQ(round_trip<InputSchema>(text), text);
}

}  // namespace

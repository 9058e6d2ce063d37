// Reading and writing expressions and slots from buffered content, and
// compiling text slots by the one-value rule.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "src/functions/expression/compile.hpp"
#include "src/functions/expression/input_value_expression.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

using functions::expression::expression::compile_one;
using functions::expression::expression::Expression;
using functions::expression::expression::WithExpression;
using functions::expression::input_value::InputValue;
using functions::expression::input_value::InputValueExpression;
using functions::expression::params::Params;
using functions_test::Case;
using functions_test::round_trip;

// The seven special names, in the order an unknown special's error lists them.
constexpr std::string_view kSpecialsExpected =
    "expected one of `input`, `output`, `task_output_l1_normalized`, "
    "`task_output_weighted_sum`, `input_items_output_length`, "
    "`input_items_optional_context_split`, `input_items_optional_context_merge`";

TEST(ExpressionForms, BareExpression) {
  const std::string unknown_nope =
      "error: unknown variant `nope`, " + std::string(kSpecialsExpected);
  // A bare expression must be an object with exactly one key among the three tags, which are
  // case-sensitive and need the leading $. A $special value may be a name or a one-key map with a
  // null value, and either form is written back as the name.
  const Case cases[] = {
      {R"({"$jmespath":""})", R"({"$jmespath":""})"},
      {R"({"$starlark":" 1 + 2 "})", R"({"$starlark":" 1 + 2 "})"},
      {R"({"$special":"output"})", R"({"$special":"output"})"},
      {R"({"$special":{"output":null}})", R"({"$special":"output"})"},
      {R"({"$special":{"output":1}})", "error: invalid type: integer `1`, expected unit"},
      {R"({"$special":5})", "error: invalid type: integer `5`, expected string or map"},
      {R"({"$special":"nope"})", unknown_nope},
      {R"("$jmespath")", "error: invalid type: unit variant, expected newtype variant"},
      {R"("x")",
       "error: unknown variant `x`, expected one of `$jmespath`, `$starlark`, `$special`"},
      {"5", "error: invalid type: integer `5`, expected enum Expression"},
      {"{}", "error: invalid value: map, expected map with a single key"},
      {R"({"$jmespath":"a","$starlark":"b"})",
       "error: invalid value: map, expected map with a single key"},
      {R"({"$Jmespath":"a"})",
       "error: unknown variant `$Jmespath`, expected one of `$jmespath`, `$starlark`, `$special`"},
      {R"({"jmespath":"a"})",
       "error: unknown variant `jmespath`, expected one of `$jmespath`, `$starlark`, `$special`"},
      {R"({"$jmespath":5})", "error: invalid type: integer `5`, expected a string"},
  };
  // Each row compares the JSON written back after reading, or the error text when reading fails.
  for (const auto& c : cases) EXPECT_EQ(round_trip<Expression>(c.input), c.expected) << c.input;
}

TEST(ExpressionForms, Slots) {
  constexpr std::string_view kNoMatch =
      "error: data did not match any variant of untagged enum WithExpression";
  using Text = WithExpression<std::string>;
  using OptionalText = WithExpression<std::optional<std::string>>;
  using Input = WithExpression<InputValueExpression>;
  // A text slot takes any plain string as a literal, even one spelling a tag, and otherwise
  // accepts only a well-formed expression. Anything else matches neither form.
  const Case text[] = {
      {R"("$jmespath")", R"("$jmespath")"},
      {R"({"$special":"input"})", R"({"$special":"input"})"},
      {R"({"$jmespath":"a","$starlark":"b"})", kNoMatch},
      {R"({"$jmespath":"a","x":1})", kNoMatch},
      {R"({"$jmespath":5})", kNoMatch},
      {"null", kNoMatch},
      {"5", kNoMatch},
  };
  for (const auto& c : text) EXPECT_EQ(round_trip<Text>(c.input), c.expected) << c.input;
  // The optional form also accepts null as a literal.
  EXPECT_EQ(round_trip<OptionalText>("null"), "null");
  EXPECT_EQ(round_trip<OptionalText>(R"("n")"), R"("n")");
  // An input slot falls back to literal data. A map that is not a valid expression, such as two
  // tags, a numeric $jmespath, an unknown special or a wrong-case tag, is kept as written, while a
  // valid special in map form is still rewritten to its name.
  const Case input[] = {
      {R"({"$jmespath":"a","$starlark":"b"})", R"({"$jmespath":"a","$starlark":"b"})"},
      {R"({"$jmespath":5})", R"({"$jmespath":5})"},
      {R"({"$special":"nope"})", R"({"$special":"nope"})"},
      {R"({"$JMESPATH":"input"})", R"({"$JMESPATH":"input"})"},
      {R"({"$special":{"output":null}})", R"({"$special":"output"})"},
      {R"([{"$starlark":"x"},{"k":{"$jmespath":"input"}}])",
       R"([{"$starlark":"x"},{"k":{"$jmespath":"input"}}])"},
  };
  for (const auto& c : input) EXPECT_EQ(round_trip<Input>(c.input), c.expected) << c.input;
}

// The context's input of the slot cases.
constexpr std::string_view kSlotInput =
    R"({"name":"abc","one":["a"],"two":["a","b"],"none":[],"n":5})";

// Reads the slot JSON as WithExpression<T> and compiles it through compile_one against kSlotInput,
// so a literal is returned as it is. Read failures give the error's message, and compile failures
// give its display.
template <class T>
std::string slot_result(std::string_view slot_json) {
  InputValue input = InputValue::from_json(json::parse(kSlotInput).value()).value();
  Params params(input);
  auto slot = record::from_content<WithExpression<T>>(functions_test::content(slot_json));
  if (!slot.ok()) return "error: " + slot.error().message;
  auto r = compile_one<T>(std::move(slot).value(), params);
  if (!r.ok()) return "error: " + r.error().display();
  return record::to_json(r.value());
}

TEST(SlotCompilation, TextSlots) {
  constexpr std::string_view kMany = "error: expected one value, found many";
  // A literal string is returned unevaluated. An expression must yield exactly one string, so a
  // one-element list counts, while two values, none or a missing field fail. A number fails the
  // match, and the input special is unsupported for text.
  const Case text[] = {
      {R"("input.name")", R"("input.name")"},
      {R"({"$jmespath":"input.name"})", R"("abc")"},
      {R"({"$jmespath":"input.one"})", R"("a")"},
      {R"({"$jmespath":"input.two"})", kMany},
      {R"({"$jmespath":"input.missing"})", kMany},
      {R"({"$jmespath":"input.none"})", kMany},
      {R"({"$jmespath":"input.n"})",
       "error: data did not match any variant of untagged enum OneOrMany"},
      {R"({"$special":"input"})", "error: unsupported special expression"},
      {R"({"$starlark":"None"})", kMany},
      {R"({"$starlark":"['a']"})", R"("a")"},
      {R"({"$starlark":"5"})", "error: starlark conversion error: expected string"},
  };
  for (const auto& c : text) EXPECT_EQ(slot_result<std::string>(c.input), c.expected) << c.input;
  // No expression result leaves an optional slot absent; only the literal null does.
  const Case optional[] = {
      {"null", "null"},
      {R"({"$jmespath":"input.missing"})", kMany},
      {R"({"$jmespath":"`[null]`"})", kMany},
      {R"({"$starlark":"None"})", kMany},
      {R"({"$jmespath":"input.name"})", R"("abc")"},
  };
  // `[null]` drops its null and so leaves zero values, the same as a missing field.
  for (const auto& c : optional) {
    EXPECT_EQ(slot_result<std::optional<std::string>>(c.input), c.expected) << c.input;
  }
}

}  // namespace

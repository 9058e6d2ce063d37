// Evaluation of expressions into the result types of the compile operations,
// and the one-or-many rule over JMESPath and Starlark results.
#include <gtest/gtest.h>

#include "lib/json/parse.hpp"
#include "src/functions/expression/compile.hpp"
#include "src/functions/expression/input_value_expression.hpp"

namespace {

using functions::expression::expression::compile_one;
using functions::expression::expression::compile_one_or_many;
using functions::expression::expression::Expression;
using functions::expression::input_value::InputValue;
using functions::expression::params::Params;

// Parses the JSON text and converts it to an InputValue. A failure at either step is recorded
// against the running test, with the text as its message, and the function still goes on to
// return.
InputValue input_of(std::string_view json_text) {
  auto parsed = json::parse(json_text);
  EXPECT_TRUE(parsed.ok()) << json_text;
  auto v = InputValue::from_json(parsed.value());
  EXPECT_TRUE(v.ok()) << json_text;
  return std::move(v).value();
}

// Any kind other than exactly "jmespath" yields a Starlark expression.
Expression expr(std::string_view kind, std::string_view text) {
  return kind == "jmespath" ? Expression::jmespath(std::string(text))
                            : Expression::starlark(std::string(text));
}

// Compiles the expression against Params built over the input and renders the outcome as one
// string, so each table row compares a single expected text. Failures become "error: " plus the
// error's display, bools become true or false, counts are written in decimal, and any other type
// is written as compact JSON.
template <class T>
std::string one(const Expression& e, const InputValue& input) {
  Params params(input);
  auto r = compile_one<T>(e, params);
  if (!r.ok()) return "error: " + r.error().display();
  if constexpr (std::is_same_v<T, bool>) {
    return r.value() ? "true" : "false";
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    return std::to_string(r.value());
  } else {
    return record::to_json(r.value());
  }
}

// A table row: the expression language, its source text, and the rendering that one is expected to
// give.
struct Case {
  std::string_view kind;
  std::string_view text;
  std::string_view expected;
};

// Each field feeds a different case: a one-element array, a two-element array, a nested array, a
// string that reads like a bool, an integer, an integral float, a negative number and a three-item
// list.
constexpr std::string_view kInput =
    R"({"t":[true],"tf":[true,false],"tt":[[true]],"s":"true","n":3,"f":3.0,"neg":-1,"items":[1,2,3]})";

TEST(Compile, Bool) {
  const InputValue input = input_of(kInput);
  // The rows trace the one-or-many rule. A result is read as a single bool, or else as an array
  // whose nulls are dropped and which must then hold exactly one value. So `[null, true]` gives
  // true, while a missing field (null) and `[]` both leave zero values and get the "found many"
  // text. A nested array or a string matches neither form. In Starlark, None, a bare assignment
  // and an empty program all produce no value.
  const Case cases[] = {
      {"jmespath", "input.t", "true"},
      {"jmespath", "`[null, true]`", "true"},
      {"jmespath", "input.tf", "error: expected one value, found many"},
      {"jmespath", "input.missing", "error: expected one value, found many"},
      {"jmespath", "`[]`", "error: expected one value, found many"},
      {"jmespath", "input.tt", "error: data did not match any variant of untagged enum OneOrMany"},
      {"jmespath", "input.s", "error: data did not match any variant of untagged enum OneOrMany"},
      {"starlark", "True", "true"},
      {"starlark", "None", "error: expected one value, found many"},
      {"starlark", "x = 1", "error: expected one value, found many"},
      {"starlark", "", "error: expected one value, found many"},
      {"starlark", "1", "error: starlark conversion error: expected bool"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(one<bool>(expr(c.kind, c.text), input), c.expected) << c.text;
}

TEST(Compile, Count) {
  const InputValue input = input_of(kInput);
  // Counts accept only non-negative integers: 3.0, a negative number, a quoted string and the add
  // result all fail the JMESPath match, yet [3] still counts as 3. In Starlark, Nones in a list
  // are dropped, a tuple is not read as a list, and a non-integer element fails before counting.
  // The i64 range is checked before the sign, e.g. 1 << 63 is 9223372036854775808, one past the
  // largest i64.
  const Case cases[] = {
      {"jmespath", "input.n", "3"},
      {"jmespath", "[input.n]", "3"},
      {"jmespath", "length(input.items)", "3"},
      {"jmespath", "input.f", "error: data did not match any variant of untagged enum OneOrMany"},
      {"jmespath", "add(`1`, `2`)",
       "error: data did not match any variant of untagged enum OneOrMany"},
      {"jmespath", "input.neg", "error: data did not match any variant of untagged enum OneOrMany"},
      {"jmespath", "'3'", "error: data did not match any variant of untagged enum OneOrMany"},
      {"starlark", "3", "3"},
      {"starlark", "[None, 3, None]", "3"},
      {"starlark", "[1, 2]", "error: expected one value, found many"},
      {"starlark", "[None]", "error: expected one value, found many"},
      {"starlark", "(1, 2)", "error: starlark conversion error: expected int"},
      {"starlark", "[1, 'a']", "error: starlark conversion error: expected int"},
      {"starlark", "-1", "error: starlark conversion error: expected non-negative int"},
      {"starlark", "1 << 63",
       "error: starlark conversion error: Integer value is too big to fit in i64: "
       "9223372036854775808"},
      {"starlark", "-(1 << 63) - 1",
       "error: starlark conversion error: Integer value is too big to fit in i64: "
       "-9223372036854775809"},
      {"starlark", "3.0", "error: starlark conversion error: expected int"},
      {"starlark", "True", "error: starlark conversion error: expected int"},
      {"starlark", "0", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(one<uint64_t>(expr(c.kind, c.text), input), c.expected) << c.text;
  }
}

// input_items_output_length counts the items array of an object input. A non-object input, a
// missing items field or a non-array items field is reported as unsupported rather than counted as
// zero. The plain input special yields no count at all.
TEST(Compile, CountSpecial) {
  using functions::expression::special::Special;
  struct SpecialCase {
    std::string_view input;
    Special special;
    std::string_view expected;
  };
  const SpecialCase cases[] = {
      {R"({"items":["a","b","c"]})", Special::kInputItemsOutputLength, "3"},
      {R"({"items":[]})", Special::kInputItemsOutputLength, "0"},
      {R"([1])", Special::kInputItemsOutputLength, "error: unsupported special expression"},
      {R"({"x":[]})", Special::kInputItemsOutputLength, "error: unsupported special expression"},
      {R"({"items":1})", Special::kInputItemsOutputLength, "error: unsupported special expression"},
      {R"({"items":[]})", Special::kInput, "error: unsupported special expression"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(one<uint64_t>(Expression::special(c.special), input_of(c.input)), c.expected)
        << c.input;
  }
  EXPECT_EQ(one<bool>(Expression::special(Special::kInput), input_of("1")),
            "error: unsupported special expression");
}

TEST(Compile, InputValues) {
  const InputValue input = input_of(R"({"b":1,"a":2})");
  EXPECT_EQ(one<InputValue>(expr("jmespath", "input"), input), R"({"a":2,"b":1})")
      << "objects come back with sorted keys";
  EXPECT_EQ(one<InputValue>(expr("jmespath", "`[1, 2]`"), input), "[1,2]");
  // An array that reads whole as one value is returned as it is, but a null cannot be held that
  // way. So `[1, null]` falls to the array form, drops the null and leaves just 1, while `[1,
  // null, 2]` leaves two values.
  EXPECT_EQ(one<InputValue>(expr("jmespath", "`[1, null]`"), input), "1");
  EXPECT_EQ(one<InputValue>(expr("jmespath", "`[1, null, 2]`"), input),
            "error: expected one value, found many");
  EXPECT_EQ(one<InputValue>(expr("starlark", "[1, 2]"), input), "[1,2]");
  // Starlark results keep the input's key order, unlike the JMESPath result above.
  EXPECT_EQ(one<InputValue>(expr("starlark", "input"), input), R"({"b":1,"a":2})");
  // As a vector, an array or an empty array is the one value; `null` is not an array, and read as
  // many it leaves nothing.
  EXPECT_EQ(one<std::vector<InputValue>>(expr("jmespath", "`[1, 2]`"), input), "[1,2]");
  EXPECT_EQ(one<std::vector<InputValue>>(expr("jmespath", "`[]`"), input), "[]");
  EXPECT_EQ(one<std::vector<InputValue>>(expr("jmespath", "`null`"), input),
            "error: expected one value, found many");
}

TEST(Compile, InputSpecials) {
  using functions::expression::special::Special;
  // The split special gives one object per item, each holding a one-element items array plus a
  // copy of context when present, written items first. An empty items array yields an empty list,
  // and any other input shape is unsupported.
  const Expression split = Expression::special(Special::kInputItemsOptionalContextSplit);
  const std::pair<std::string_view, std::string_view> splits[] = {
      {R"({"items":[1,2]})", R"([{"items":[1]},{"items":[2]}])"},
      {R"({"context":"c","items":["x"]})", R"([{"items":["x"],"context":"c"}])"},
      {R"({"items":[]})", "[]"},
      {R"({"items":1})", "error: unsupported special expression"},
      {"{}", "error: unsupported special expression"},
      {"[1]", "error: unsupported special expression"},
  };
  for (const auto& [in, expected] : splits) {
    EXPECT_EQ(one<std::vector<InputValue>>(split, input_of(in)), expected) << in;
  }
  // An array of split objects. Split cannot be read as a single value, and the plain input special
  // cannot be read as a vector. Merge turns the one-element array back into a single object.
  const InputValue input = input_of(R"([{"items":[1],"context":2}])");
  EXPECT_EQ(one<InputValue>(split, input), "error: unsupported special expression");
  EXPECT_EQ(one<std::vector<InputValue>>(Expression::special(Special::kInput), input),
            "error: unsupported special expression");
  EXPECT_EQ(one<InputValue>(Expression::special(Special::kInput), input),
            R"([{"items":[1],"context":2}])");
  EXPECT_EQ(one<InputValue>(Expression::special(Special::kInputItemsOptionalContextMerge), input),
            R"({"items":[1],"context":2})");
  EXPECT_EQ(one<InputValue>(Expression::special(Special::kOutput), input),
            "error: unsupported special expression");
}

TEST(Compile, StarlarkInputConversions) {
  const InputValue input = input_of("{}");
  // 1 << 70 lies past the i64 range and, unlike in the count test, comes back as a float. Dict
  // keys keep their insertion order. A None value, a non-string key and a tuple are each refused
  // with the Input: prefix.
  const Case cases[] = {
      {"starlark", "True", "true"},
      {"starlark", "1.0", "1.0"},
      {"starlark", "1 << 70", "1.1805916207174113e+21"},
      {"starlark", R"({"type": "text", "text": "hi"})", R"({"type":"text","text":"hi"})"},
      {"starlark", R"({"type": "text"})", R"({"type":"text"})"},
      {"starlark", R"({"a": None})", "error: starlark conversion error: Input: expected value"},
      {"starlark", R"({1: "a"})", "error: starlark conversion error: Input: expected string key"},
      {"starlark", "(1, 2)", "error: starlark conversion error: Input: unsupported type: tuple"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(one<InputValue>(expr(c.kind, c.text), input), c.expected) << c.text;
  }
}

// The shape of a one-or-many result, and its values as compact JSON.
template <class T>
std::string shape(const Expression& e, const InputValue& input) {
  Params params(input);
  auto r = compile_one_or_many<T>(e, params);
  if (!r.ok()) return "error: " + r.error().display();
  // The shape is tested with is_one before either side is read, and both sides render as compact
  // JSON.
  if (r.value().is_one()) return "one " + record::to_json(r.value().one());
  return "many " + record::to_json(r.value().many());
}

TEST(Compile, OneOrManyShapes) {
  using functions::expression::input_value::InputValueExpression;
  using functions::expression::params::TaskOutputOwned;
  const InputValue input = input_of("{}");
  // Nulls are dropped from a many result, so `[1, null, 2]` gives two values and `null` gives
  // none. An array that reads whole as one input value expression stays one. An object with a
  // "$jmespath" key that comes out of an evaluated result is kept as data and is not evaluated
  // again.
  EXPECT_EQ(shape<InputValueExpression>(expr("jmespath", "`[1, null, 2]`"), input), "many [1,2]");
  EXPECT_EQ(shape<InputValueExpression>(expr("jmespath", "`null`"), input), "many []");
  EXPECT_EQ(shape<InputValueExpression>(expr("jmespath", "`[[1], {\"$jmespath\": \"x\"}]`"), input),
            R"(one [[1],{"$jmespath":"x"}])");
  EXPECT_EQ(shape<InputValueExpression>(expr("starlark", "{'$jmespath': 'input'}"), input),
            R"(one {"$jmespath":"input"})");
  // For a task output an empty array is one value, yet `null`, compiled through one, leaves no
  // value and fails.
  EXPECT_EQ(shape<TaskOutputOwned>(expr("jmespath", "`[]`"), input), "one []");
  EXPECT_EQ(one<TaskOutputOwned>(expr("jmespath", "`null`"), input),
            "error: expected one value, found many");
  // For strings a list is many, a string is one, and an empty list is many with no values.
  EXPECT_EQ(shape<std::string>(expr("starlark", "['a', 'b']"), input), R"(many ["a","b"])");
  EXPECT_EQ(shape<std::string>(expr("starlark", "'a'"), input), R"(one "a")");
  EXPECT_EQ(shape<std::string>(expr("starlark", "[]"), input), "many []");
}

// A value that is small on the Starlark heap but shares itself many times
// over (or holds itself) is refused before it is copied out.
TEST(Compile, StarlarkResultSize) {
  const InputValue input = input_of("{}");
  constexpr std::string_view kTooLarge =
      "error: starlark conversion error: value too large to convert: it holds itself or "
      "expands beyond 67108864 bytes";
  // Forty doublings of [1] share two references per level, so a full copy would hold 2^40 leaves.
  EXPECT_EQ(
      one<InputValue>(expr("starlark", "a = [1]\nfor i in range(40):\n  a = [a, a]\na"), input),
      kTooLarge);
  // One million characters repeated by reference 100 times would expand to 100,000,000 bytes, past
  // the limit in the message.
  EXPECT_EQ(one<InputValue>(expr("starlark", "s = 'x' * 1000000\n[s] * 100"), input), kTooLarge);
  // A list and a dict that hold themselves could never be copied to the end.
  EXPECT_EQ(one<InputValue>(expr("starlark", "a = [1]\na.append(a)\na"), input), kTooLarge);
  EXPECT_EQ(one<InputValue>(expr("starlark", "d = {}\nd['d'] = d\nd"), input), kTooLarge);
  // The size check runs before the type conversion, so a count target gets the same error rather
  // than "expected int".
  EXPECT_EQ(one<uint64_t>(expr("starlark", "a = [1]\nfor i in range(40):\n  a = [a, a]\na"), input),
            kTooLarge);
  // Sharing within the limit is copied out as usual.
  EXPECT_EQ(
      one<InputValue>(expr("starlark", "a = [1]\nfor i in range(3):\n  a = [a, a]\na"), input),
      "[[[[1],[1]],[[1],[1]]],[[[1],[1]],[[1],[1]]]]");
  EXPECT_EQ(one<InputValue>(expr("starlark", "s = 'ab'\n{'x': [s, s], 'y': s}"), input),
            R"({"x":["ab","ab"],"y":"ab"})");
}

TEST(Compile, ContextDocumentAndGlobals) {
  const InputValue input = input_of(R"({"b":1,"a":2})");
  Params params(input);
  // The JMESPath context document has eight top-level names, listed here in sorted key order.
  auto keys = compile_one<InputValue>(expr("jmespath", "keys(@)"), params);
  ASSERT_TRUE(keys.ok());
  EXPECT_EQ(record::to_json(keys.value()),
            R"(["depth","input","map","name","output","spec","tasks_max","tasks_min"])");
  // Setting map shows that a set field is the number 0 in both languages.
  params.map = 0;
  EXPECT_TRUE(compile_one<bool>(expr("jmespath", "map == `0`"), params).value());
  auto type = compile_one<InputValue>(expr("jmespath", "type(map)"), params);
  EXPECT_EQ(record::to_json(type.value()), R"("number")");
  // Keys come back sorted, so the values of {"b":1,"a":2} follow a then b and give [2,1].
  auto values = compile_one<InputValue>(expr("jmespath", "values(input)"), params);
  EXPECT_EQ(record::to_json(values.value()), "[2,1]");
  // Fields left unset are None in Starlark.
  auto none = compile_one<bool>(
      expr("starlark",
           "output == None and tasks_min == None and name == None and spec == None and map == 0"),
      params);
  ASSERT_TRUE(none.ok()) << none.error().display();
  EXPECT_TRUE(none.value());
  // one builds fresh Params from the input, so tasks_max and depth are unset there; dropping both
  // Nones from the list leaves zero values.
  EXPECT_EQ(one<InputValue>(expr("starlark", "[tasks_max, depth]"), input),
            "error: expected one value, found many")
      << "both None";
  auto nulls = compile_one<InputValue>(
      expr("jmespath",
           "[output, tasks_min, tasks_max, depth, name, spec] == `[null, null, "
           "null, null, null, null]`"),
      params);
  EXPECT_EQ(record::to_json(nulls.value()), "true");
}

TEST(Compile, OutputInContext) {
  using functions::expression::params::TaskOutput;
  using functions::expression::params::TaskOutputOwned;
  const InputValue input = input_of("{}");
  // Numeric task outputs read from JSON come back as floats at any nesting, e.g. 3 turns into 3.0
  // and [[1], []] into [[1.0],[]]. An error object keeps its integer code.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"0.5", "0.5"},
      {"3", "3.0"},
      {"[1, 2]", "[1.0,2.0]"},
      {"[[1], []]", "[[1.0],[]]"},
      {R"({"error": {"code": 1}})", R"({"error":{"code":1}})"},
  };
  for (const auto& [output, expected] : cases) {
    auto out = record::from_content<TaskOutputOwned>(
        record::content_from_json(json::parse(output).value()));
    ASSERT_TRUE(out.ok()) << output;
    Params params(input);
    params.output = TaskOutput(std::move(out).value());
    auto doc = compile_one<InputValue>(expr("jmespath", "output"), params);
    ASSERT_TRUE(doc.ok()) << output;
    EXPECT_EQ(record::to_json(doc.value()), expected) << output;
  }
  // In Starlark a vector is a list of floats and an error output its value alone.
  TaskOutputOwned vector{decimal_readers::DecimalVec{decimal::Decimal::from_u64(1)}};
  Params params(input);
  params.output = TaskOutput::borrow(vector);
  auto types = compile_one<InputValue>(expr("starlark", "[type(output), type(output[0])]"), params);
  ASSERT_TRUE(types.ok()) << types.error().display();
  EXPECT_EQ(record::to_json(types.value()), R"(["list","float"])");
  TaskOutputOwned err{
      functions::expression::params::TaskOutputError{json::parse(R"({"code": 1})").value()}};
  params.output = TaskOutput::borrow(err);
  // The error value's code field is read as a count.
  auto code = compile_one<uint64_t>(expr("starlark", "output['code']"), params);
  ASSERT_TRUE(code.ok()) << code.error().display();
  EXPECT_EQ(code.value(), 1u);
}

TEST(Compile, ErrorTexts) {
  const InputValue input = input_of("{}");
  // A JMESPath runtime error shows its zero-based line and column, then the expression text, then
  // a caret under that column.
  EXPECT_EQ(one<bool>(expr("jmespath", "nope(input)"), input),
            "error: Runtime error: Call to undefined function nope (line 0, column 0)\n"
            "nope(input)\n^\n");
  // rfind with position 0 can only match at the start, so these checks test the error's prefix
  // alone.
  EXPECT_EQ(one<bool>(expr("jmespath", "a["), input).rfind("error: Parse error: ", 0), 0u);
  EXPECT_EQ(one<bool>(expr("starlark", "f\"x\""), input).rfind("error: starlark parse error: ", 0),
            0u);
  const std::string traceback =
      one<bool>(expr("starlark", "def f():\n  return 1 + 'a'\nf()"), input);
  EXPECT_EQ(traceback.rfind("error: starlark evaluation error: Traceback", 0), 0u) << traceback;
  // A failure on the first of several lines puts the caret line after it.
  EXPECT_EQ(one<bool>(expr("jmespath", "nope(input)\n| @"), input),
            "error: Runtime error: Call to undefined function nope (line 0, column 0)\n"
            "nope(input)\n^\n| @");
  EXPECT_EQ(one<bool>(expr("jmespath", "input |\n  nope(@)"), input),
            "error: Runtime error: Call to undefined function nope (line 1, column 2)\n"
            "input |\n  nope(@)\n  ^\n");
  using functions::expression::error::ExpressionError;
  // JMESPath and result-read errors display their text alone, while the three Starlark kinds add a
  // prefix naming their stage.
  const std::pair<ExpressionError, std::string_view> displays[] = {
      {ExpressionError::jmespath("j"), "j"},
      {ExpressionError::starlark_parse("p"), "starlark parse error: p"},
      {ExpressionError::starlark_eval("e"), "starlark evaluation error: e"},
      {ExpressionError::starlark_conversion("c"), "starlark conversion error: c"},
      {ExpressionError::result_read("r"), "r"},
      {ExpressionError::expected_one_value(), "expected one value, found many"},
      {ExpressionError::unsupported_special(), "unsupported special expression"},
  };
  for (const auto& [e, text] : displays) EXPECT_EQ(e.display(), text);
}

}  // namespace

#include "src/functions/alpha_vector/expression/input_value.hpp"

namespace {

using functions::alpha_vector::expression::input_value::VectorFunctionInputValueExpression;

// Reads a VectorFunctionInputValueExpression from JSON and renders its transpiled form. A read
// failure returns the error's message rather than its display.
std::string transpiled(std::string_view json_text) {
  auto parsed = json::parse(json_text);
  EXPECT_TRUE(parsed.ok()) << json_text;
  auto r = record::from_content<VectorFunctionInputValueExpression>(
      record::content_from_json(parsed.value()));
  if (!r.ok()) return "error: " + r.error().message;
  return record::to_json(std::move(r).value().transpile());
}

TEST(AlphaVectorInput, Transpile) {
  EXPECT_EQ(transpiled(R"({"items":{"$jmespath":"input.items"}})"),
            R"({"items":{"$jmespath":"input.items"}})");
  // The transpiled form is written with context before items, whatever the input order.
  EXPECT_EQ(transpiled(R"({"items":{"$jmespath":"i"},"context":{"$starlark":"c"}})"),
            R"({"context":{"$starlark":"c"},"items":{"$jmespath":"i"}})");
  // items is required, it must be an expression rather than literal data, and the whole value must
  // be an object.
  EXPECT_EQ(transpiled(R"({"context":{"$jmespath":"input.context"}})"),
            "error: missing field `items`");
  EXPECT_EQ(transpiled(R"({"items":[1,2]})"),
            "error: invalid type: sequence, expected enum Expression");
  EXPECT_EQ(transpiled("5"),
            "error: invalid type: integer `5`, expected struct VectorFunctionInputValueExpression");
  // Compiling the translation evaluates each expression once.
  InputValue input = input_of(R"({"items":[1,2],"context":"c"})");
  Params params(input);
  auto parsed = json::parse(
      R"({"items":{"$jmespath":"input.items"},"context":{"$jmespath":"input.context"}})");
  auto e = record::from_content<VectorFunctionInputValueExpression>(
      record::content_from_json(parsed.value()));
  // The transpiled value compiles against Params to one object holding both evaluated fields.
  auto compiled = std::move(e).value().transpile().compile(params);
  ASSERT_TRUE(compiled.ok()) << compiled.error().display();
  EXPECT_EQ(record::to_json(compiled.value()), R"({"context":"c","items":[1,2]})");
}

}  // namespace

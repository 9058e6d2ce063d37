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

InputValue input_of(std::string_view json_text) {
  auto parsed = json::parse(json_text);
  EXPECT_TRUE(parsed.ok()) << json_text;
  auto v = InputValue::from_json(parsed.value());
  EXPECT_TRUE(v.ok()) << json_text;
  return std::move(v).value();
}

Expression expr(std::string_view kind, std::string_view text) {
  return kind == "jmespath" ? Expression::jmespath(std::string(text))
                            : Expression::starlark(std::string(text));
}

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

struct Case {
  std::string_view kind;
  std::string_view text;
  std::string_view expected;
};

constexpr std::string_view kInput =
    R"({"t":[true],"tf":[true,false],"tt":[[true]],"s":"true","n":3,"f":3.0,"neg":-1,"items":[1,2,3]})";

TEST(Compile, Bool) {
  const InputValue input = input_of(kInput);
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(one<uint64_t>(expr(c.kind, c.text), input), c.expected) << c.text;
  }
}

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
  EXPECT_EQ(one<InputValue>(expr("jmespath", "`[1, null]`"), input), "1");
  EXPECT_EQ(one<InputValue>(expr("jmespath", "`[1, null, 2]`"), input),
            "error: expected one value, found many");
  EXPECT_EQ(one<InputValue>(expr("starlark", "[1, 2]"), input), "[1,2]");
  EXPECT_EQ(one<InputValue>(expr("starlark", "input"), input), R"({"b":1,"a":2})");
  EXPECT_EQ(one<std::vector<InputValue>>(expr("jmespath", "`[1, 2]`"), input), "[1,2]");
  EXPECT_EQ(one<std::vector<InputValue>>(expr("jmespath", "`[]`"), input), "[]");
  EXPECT_EQ(one<std::vector<InputValue>>(expr("jmespath", "`null`"), input),
            "error: expected one value, found many");
}

TEST(Compile, StarlarkInputConversions) {
  const InputValue input = input_of("{}");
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

TEST(Compile, ContextDocumentAndGlobals) {
  const InputValue input = input_of(R"({"b":1,"a":2})");
  Params params(input);
  auto keys = compile_one<InputValue>(expr("jmespath", "keys(@)"), params);
  ASSERT_TRUE(keys.ok());
  EXPECT_EQ(record::to_json(keys.value()),
            R"(["depth","input","map","name","output","spec","tasks_max","tasks_min"])");
  params.map = 0;
  EXPECT_TRUE(compile_one<bool>(expr("jmespath", "map == `0`"), params).value());
  auto type = compile_one<InputValue>(expr("jmespath", "type(map)"), params);
  EXPECT_EQ(record::to_json(type.value()), R"("number")");
  auto values = compile_one<InputValue>(expr("jmespath", "values(input)"), params);
  EXPECT_EQ(record::to_json(values.value()), "[2,1]");
  auto none = compile_one<bool>(
      expr("starlark",
           "output == None and tasks_min == None and name == None and spec == None and map == 0"),
      params);
  ASSERT_TRUE(none.ok()) << none.error().display();
  EXPECT_TRUE(none.value());
}

TEST(Compile, ErrorTexts) {
  const InputValue input = input_of("{}");
  EXPECT_EQ(one<bool>(expr("jmespath", "nope(input)"), input),
            "error: Runtime error: Call to undefined function nope (line 0, column 0)\n"
            "nope(input)\n^\n");
  EXPECT_EQ(one<bool>(expr("jmespath", "a["), input).rfind("error: Parse error: ", 0), 0u);
  EXPECT_EQ(one<bool>(expr("starlark", "f\"x\""), input).rfind("error: starlark parse error: ", 0),
            0u);
  const std::string traceback =
      one<bool>(expr("starlark", "def f():\n  return 1 + 'a'\nf()"), input);
  EXPECT_EQ(traceback.rfind("error: starlark evaluation error: Traceback", 0), 0u) << traceback;
}

}  // namespace

#include "src/functions/alpha_vector/expression/input_value.hpp"

namespace {

using functions::alpha_vector::expression::input_value::VectorFunctionInputValueExpression;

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
  EXPECT_EQ(transpiled(R"({"items":{"$jmespath":"i"},"context":{"$starlark":"c"}})"),
            R"({"context":{"$starlark":"c"},"items":{"$jmespath":"i"}})");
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
  auto compiled = std::move(e).value().transpile().compile(params);
  ASSERT_TRUE(compiled.ok()) << compiled.error().display();
  EXPECT_EQ(record::to_json(compiled.value()), R"({"context":"c","items":[1,2]})");
}

}  // namespace

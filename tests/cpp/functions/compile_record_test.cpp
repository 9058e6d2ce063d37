// The generic compile of expression records: each field by its slot policy,
// in table order, the first failure ending the compilation.
#include "src/functions/expression/compile_record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/jmespath/literal.hpp"
#include "lib/json/parse.hpp"
#include "src/functions/expression/input_value_expression.hpp"
#include "src/functions/expression/jmespath_source.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

namespace fx = functions::expression::expression;
using functions::expression::input_value::InputValue;
using functions::expression::params::Params;

// Output type of compile_record: the same four field names as Expr, with each expression replaced
// by the plain type it yields, except kept, which keeps its WithExpression.
struct Plain {
  std::string one;
  std::vector<std::string> spliced;
  std::vector<std::string> gathered;
  fx::WithExpression<std::string> kept;
  static constexpr std::string_view record_name = "Plain";
  static constexpr auto fields = record::fields(
      record::field<&Plain::one>("one"), record::field<&Plain::spliced>("spliced"),
      record::field<&Plain::gathered>("gathered"), record::field<&Plain::kept>("kept"));
};

// Input record whose slot policies drive compilation: one takes exactly one value, each spliced
// element may add several values, gathered (kOneOrMany) always becomes a list, and kept
// (kPassThrough) is copied without being evaluated.
struct Expr {
  fx::WithExpression<std::string> one;
  std::vector<fx::WithExpression<std::string>> spliced;
  fx::WithExpression<std::string> gathered;
  fx::WithExpression<std::string> kept;
  static constexpr std::string_view record_name = "Expr";
  static constexpr auto fields = record::fields(
      record::field<&Expr::one>("one"), record::field<&Expr::spliced>("spliced"),
      record::field<&Expr::gathered>("gathered").slot(record::SlotCompile::kOneOrMany),
      record::field<&Expr::kept>("kept").slot(record::SlotCompile::kPassThrough));
};

// Compiles an Expr record against the fixed input {"name":"abc","two":["a","b"]} and returns Plain
// as JSON, or an error text prefixed to show whether reading or compiling failed.
std::string compiled(std::string_view expr_json) {
  InputValue input =
      InputValue::from_json(json::parse(R"({"name":"abc","two":["a","b"]})").value()).value();
  Params params(input);
  auto e = record::from_content<Expr>(functions_test::content(expr_json));
  if (!e.ok()) return "read error: " + e.error().message;
  auto r = fx::compile_record<Plain>(std::move(e).value(), params);
  if (!r.ok()) return "error: " + r.error().display();
  return record::to_json(r.value());
}

// In the first case the list from input.two is spliced flat between "x" and "abc", while gathered
// keeps it as a list. In the second case the single "abc" is wrapped as ["abc"].
TEST(CompileRecord, EachFieldByItsPolicy) {
  const functions_test::Case cases[] = {
      {R"({"one":{"$jmespath":"input.name"},
           "spliced":["x",{"$jmespath":"input.two"},{"$jmespath":"input.name"}],
           "gathered":{"$jmespath":"input.two"},"kept":{"$jmespath":"input.name"}})",
       R"({"one":"abc","spliced":["x","a","b","abc"],"gathered":["a","b"],)"
       R"("kept":{"$jmespath":"input.name"}})"},
      {R"({"one":"lit","spliced":[],"gathered":{"$jmespath":"input.name"},"kept":"k"})",
       R"({"one":"lit","spliced":[],"gathered":["abc"],"kept":"k"})"},
      // The first failing field ends the compilation.
      {R"({"one":{"$jmespath":"input.two"},"spliced":[{"$starlark":"5"}],"gathered":"g",)"
       R"("kept":"k"})",
       "error: expected one value, found many"},
      {R"({"one":"o","spliced":[{"$starlark":"5"}],"gathered":"g","kept":"k"})",
       "error: starlark conversion error: expected string"},
  };
  // Each failing case is set up so that more than one field could fail, and the expected text is
  // the first field's error.
  for (const auto& c : cases) EXPECT_EQ(compiled(c.input), c.expected) << c.input;
}

}  // namespace

// A search result's stated kinds must hold the kind it reads as, or an
// untagged union would pass over the alternative that reads it.
TEST(JmespathSource, KindsHoldTheBufferedKind) {
  // Covers each JSON kind, including the largest u64 and nested containers.
  for (const char* text : {"null", "true", "0", "7", "-7", "18446744073709551615", "1.5", "\"s\"",
                           "[]", "[1, \"a\"]", "{}", "{\"a\": {\"b\": []}}"}) {
    auto value = jmespath::parse_json(text);
    ASSERT_TRUE(value.ok()) << text;
    bool too_deep = false;
    // too_deep is passed by reference to the source it constructs.
    functions::expression::jmespath_source::JmespathSource source(*value, too_deep);
    auto buffered = source.buffer();
    ASSERT_TRUE(buffered.ok()) << text;
    // The kind of the buffered value must be among the kinds the source declares.
    EXPECT_NE(source.kinds() & record::kind_bit(buffered->kind()), 0) << text;
    // The declared kinds must be narrower than every kind.
    EXPECT_NE(source.kinds(), record::kAnyKind) << text;
  }
}

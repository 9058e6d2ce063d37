/*
 * Tests task outputs: reading and writing them as JSON, l1_normalize and weighted_sum on decimal
 * vectors, and converting Starlark results through compile_one. Per the rows, an output is a
 * number written as a float, a list of numbers, a list of lists, or an object holding "error".
 * Other JSON fails to read, while a Starlark result that fits none of these becomes an error
 * output that holds the value.
 */
#include <gtest/gtest.h>

#include "lib/json/parse.hpp"
#include "src/functions/expression/compile.hpp"
#include "src/functions/expression/input_value.hpp"
#include "tests/cpp/record_tables.hpp"

namespace {

using functions::expression::params::TaskOutputOwned;

// Binds the shared round-trip helper to TaskOutputOwned so the table calls it directly.
constexpr auto round_trip = &record_tables::round_trip<TaskOutputOwned>;

// A list that mixes a number with a list fails, "error" alone is kept from an error object, and {}
// fails because it lacks "error".
TEST(TaskOutput, ReadsAndWrites) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"0.5", "0.5"},
      {"3", "3.0"},
      {"[]", "[]"},
      {"[[]]", "[[]]"},
      {"[1,[2]]", "error: data did not match any variant of untagged enum TaskOutputOwned"},
      {R"({"error":"x","code":1})", R"({"error":"x"})"},
      {R"({"error":null})", R"({"error":null})"},
      {"{}", "error: data did not match any variant of untagged enum TaskOutputOwned"},
      {"true", "error: data did not match any variant of untagged enum TaskOutputOwned"},
      {R"("0.5")", "error: data did not match any variant of untagged enum TaskOutputOwned"},
      {"null", "error: data did not match any variant of untagged enum TaskOutputOwned"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(round_trip(in), out) << in;
}

// Expects every text to be a valid decimal.
decimal_readers::DecimalVec decimals(std::initializer_list<std::string_view> texts) {
  decimal_readers::DecimalVec out;
  for (auto t : texts) out.push_back(decimal::Decimal::parse(t).value());
  return out;
}

// Joins with commas; an empty vector gives "".
std::string texts(const decimal_readers::DecimalVec& v) {
  std::string out;
  for (const auto& d : v) out += (out.empty() ? "" : ",") + d.to_string();
  return out;
}

TEST(TaskOutput, Arithmetic) {
  using functions::expression::params::l1_normalize;
  using functions::expression::params::weighted_sum;
  EXPECT_EQ(texts(l1_normalize({}).value()), "");
  EXPECT_EQ(texts(l1_normalize(decimals({"0", "0"})).value()), "0.5,0.5");
  EXPECT_EQ(texts(l1_normalize(decimals({"1", "-3"})).value()), "0.25,-0.75");
  EXPECT_EQ(texts(l1_normalize(decimals({"2"})).value()), "1");
  EXPECT_EQ(texts(l1_normalize(decimals({"1", "1", "1"})).value()),
            "0.3333333333333333333333333333,0.3333333333333333333333333333,"
            "0.3333333333333333333333333333");
  // The expectations are 0 for none, 7 for {7}, 2 for {1,2} and 4 for {1,2,3}.
  EXPECT_EQ(weighted_sum({}).value().to_string(), "0");
  EXPECT_EQ(weighted_sum(decimals({"7"})).value().to_string(), "7");
  EXPECT_TRUE(weighted_sum(decimals({"1", "2"})).value() == decimal::Decimal::from_u64(2));
  EXPECT_TRUE(weighted_sum(decimals({"1", "2", "3"})).value() == decimal::Decimal::from_u64(4));
}

TEST(TaskOutput, FromStarlark) {
  using functions::expression::expression::compile_one;
  using functions::expression::expression::Expression;
  using functions::expression::input_value::InputValue;
  // The parameters read over an empty object input, which none of the programs use.
  InputValue input{InputValue::Object{}};
  functions::expression::params::Params params(input);
  // Lists mixing numbers and lists become error outputs holding the value, as do booleans, strings
  // and 1e30. 1e308 * 10 overflows to infinity and fails conversion outright, as does infinity
  // minus infinity (NaN) inside a list.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"[]", "[]"},
      {"[1, 2.5]", "[1.0,2.5]"},
      {"[[1], []]", "[[1.0],[]]"},
      {"[[1], 2]", R"({"error":[[1],2]})"},
      {"[1, [2]]", R"({"error":[1,[2]]})"},
      {"3", "3.0"},
      {"True", R"({"error":true})"},
      {"'x'", R"({"error":"x"})"},
      {"1e30", R"({"error":1e+30})"},
      {"1e308 * 10", "error: starlark conversion error: unsupported type: float"},
      {"[1e308 * 10 - 1e308 * 10]", "error: starlark conversion error: unsupported type: float"},
  };
  for (const auto& [program, expected] : cases) {
    auto r = compile_one<TaskOutputOwned>(Expression::starlark(std::string(program)), params);
    EXPECT_EQ(r.ok() ? record::to_json(r.value()) : "error: " + r.error().display(), expected)
        << program;
  }
  // A Starlark None is no value at all.
  auto none = compile_one<TaskOutputOwned>(Expression::starlark("None"), params);
  // None is reported as the wrong number of values rather than as an error output.
  EXPECT_EQ(none.error().display(), "expected one value, found many");
  // The output global: an error output is handed over as its value alone.
  TaskOutputOwned err{functions::expression::params::TaskOutputError{json::Value(0.5)}};
  // err must outlive every use of params, since the output is borrowed from it.
  params.output = functions::expression::params::TaskOutput::borrow(err);
  // output * 2 gives 1.0, so the script sees the error's value 0.5 itself.
  auto seen = compile_one<TaskOutputOwned>(Expression::starlark("output * 2"), params);
  ASSERT_TRUE(seen.ok()) << seen.error().display();
  EXPECT_EQ(record::to_json(seen.value()), "1.0");
}

}  // namespace

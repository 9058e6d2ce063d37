// What Python cannot reach through the compile functions: a compiled task's
// output expression evaluated against a raw output, and compilation called
// directly on a task expression.
#include <gtest/gtest.h>

#include "src/functions/function.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

using functions::expression::input_value::InputValue;
using functions::expression::params::Params;
using functions::expression::params::TaskOutput;
using functions::expression::params::TaskOutputOwned;
using functions::task::Task;
using functions::task::TaskExpression;
using functions_test::read;

// Reads the task expression text and compiles it against Params built from the input. A failed
// compile records a test failure showing the task text and the error display. It then returns a
// default Task so the row loop keeps running and later rows still report.
Task compiled(std::string_view task_json, const InputValue& input) {
  Params params(input);
  auto t = read<TaskExpression>(task_json).compile(params);
  EXPECT_TRUE(t.ok()) << task_json << ": " << (t.ok() ? "" : t.error().display());
  return t.ok() ? std::move(t).value() : Task{};
}

TEST(TaskCompileOutput, EvaluatesTheOutputExpression) {
  const InputValue input = read<InputValue>(R"({"k":2})");
  const auto raw = read<TaskOutputOwned>("[1,3]");
  struct Row {
    std::string_view output;
    std::string_view expected;  // compact JSON, or "error: " and the display text
  };
  // Each output expression is evaluated over the raw output [1,3] with input {"k":2}. For example,
  // the L1 row divides each entry by 1+3 to give 0.25 and 0.75, and the Starlark row multiplies
  // output[0]=1 by k=2 to give 2.0. Results compare as compact JSON, so numbers appear with a
  // fractional part.
  const Row rows[] = {
      {R"({"$special":"output"})", "[1.0,3.0]"},
      {R"({"$special":"task_output_l1_normalized"})", "[0.25,0.75]"},
      {R"({"$special":"task_output_weighted_sum"})", "3.0"},
      {R"({"$jmespath":"map"})", "error: expected one value, found many"},
      {R"({"$jmespath":"output[1]"})", "3.0"},
      {R"({"$starlark":"output[0] * input['k']"})", "2.0"},
      {R"({"$special":"input"})", "error: unsupported special expression"},
  };
  for (const Row& r : rows) {
    // Only the output expression varies between rows. The task wrapped around it is a
    // vector.completion with empty messages and responses, so compiling it touches nothing else.
    const std::string task =
        std::string(R"({"type":"vector.completion","messages":[],"responses":[],"output":)") +
        std::string(r.output) + "}";
    Task t = compiled(task, input);
    // The raw output is borrowed rather than copied into the call. It is declared before the loop,
    // so it outlives every row.
    auto out = t.compile_output(input, TaskOutput::borrow(raw));
    const std::string got =
        out.ok() ? record::to_json(out.value()) : "error: " + out.error().display();
    EXPECT_EQ(got, r.expected) << r.output;
  }
}

// Compilation must succeed although map, output_length and input_split hold unparseable
// expressions. In the written result, skip and map are dropped, input is replaced by its evaluated
// value 1, and the other expressions stay exactly as written.
TEST(TaskCompile, NeverLooksAtSkipOrMap) {
  const InputValue input = read<InputValue>("1");
  Task t = compiled(
      R"({"type":"placeholder.vector.function","skip":{"$jmespath":"`true`"},"map":{"$jmespath":"bad("},"input_schema":{"type":"integer"},"output_length":{"$jmespath":"]["},"input_split":{"$starlark":"("},"input_merge":{"$special":"output"},"input":{"$special":"input"},"output":{"$jmespath":"o"}})",
      input);
  EXPECT_EQ(
      record::to_json(t),
      R"({"type":"placeholder.vector.function","input_schema":{"type":"integer"},"output_length":{"$jmespath":"]["},"input_split":{"$starlark":"("},"input_merge":{"$special":"output"},"input":1,"output":{"$jmespath":"o"}})");
}

}  // namespace

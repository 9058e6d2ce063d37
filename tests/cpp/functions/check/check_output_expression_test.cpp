/*
 * Tests the distribution checks that run a task's output expression over generated raw outputs:
 * systematic and mapped scalar trial vectors, the cache of passed distributions, and the OD and
 * CV43 error messages. Helpers wrap the given output expression in a placeholder scalar task with
 * the input "x". They then run the scalar or vector check at task index 4, turning success into an
 * empty string and failure into its message. Each helper call builds a fresh PassedDistributions,
 * so no passed result carries over between calls. The sharing test instead reuses one instance
 * across two checks.
 */
#include "src/functions/check/check_output_expression.hpp"

#include <gtest/gtest.h>

#include "tests/cpp/functions/test_support.hpp"

namespace {

namespace od = functions::check::check_output_expression;
using functions::expression::input_value::InputValue;
using functions::task::Task;
using Raw = od::RawForm::Kind;

// Joins the decimals with single spaces, so an empty vector gives an empty string.
std::string texts(const std::vector<decimal::Decimal>& v) {
  std::string out;
  for (const auto& d : v) out += (out.empty() ? "" : " ") + d.to_string();
  return out;
}

// The output text is spliced in raw as the last field, so it must itself be valid JSON.
Task task_with_output(std::string_view output) {
  return functions_test::read<Task>(
      R"({"type":"placeholder.scalar.function","input_schema":{"type":"string"},"input":"x","output":)" +
      std::string(output) + "}");
}

// When n is given it is passed on to the scalar check, as in the weighted sum case below. The
// default passes no length.
std::string scalar_outcome(std::string_view output, std::optional<uint64_t> n = std::nullopt) {
  od::PassedDistributions shared;
  auto r = od::check_scalar_distribution(4, InputValue{std::string("x")}, task_with_output(output),
                                         n, shared);
  return r.ok() ? "" : r.error().message;
}

// raw gives the kind and length of the raw result fed to the expression; n is the output length
// passed to the check.
std::string vector_outcome(std::string_view output, od::RawForm raw, uint64_t n) {
  od::PassedDistributions shared;
  auto r = od::check_vector_distribution(4, InputValue{std::string("x")}, task_with_output(output),
                                         raw, n, shared);
  return r.ok() ? "" : r.error().message;
}

// The first `prefix.size()` characters of `message`, to compare with a prefix.
std::string head(const std::string& message, std::string_view prefix) {
  // Cuts the message to the prefix's length, so a shorter message compares unequal instead of
  // failing.
  return message.substr(0, prefix.size());
}

TEST(SystematicVector, Trials) {
  // At length 2, trial 0 is all zeros and later trials give one-hot vectors, also near trial 999.
  // Length 1 gives 1 at trial 5, and length 0 gives nothing. At length 600, trial 3 starts near
  // 0.5 / 599. Mapped scalar vectors are all zero at trial 0.
  EXPECT_EQ(texts(od::systematic_vector(0, 2)), "0 0");
  EXPECT_EQ(texts(od::systematic_vector(1, 2)), "0 1");
  EXPECT_EQ(texts(od::systematic_vector(2, 2)), "1 0");
  EXPECT_EQ(texts(od::systematic_vector(997, 2)), "1 0");
  EXPECT_EQ(texts(od::systematic_vector(998, 2)), "0 1");
  EXPECT_EQ(texts(od::systematic_vector(999, 2)), "1 0");
  EXPECT_EQ(texts(od::systematic_vector(5, 1)), "1");
  EXPECT_EQ(texts(od::systematic_vector(5, 0)), "");
  EXPECT_EQ(texts(od::systematic_vector(3, 600)).substr(0, 8), "0.000834");  // 0.5 / 599
  EXPECT_EQ(texts(od::mapped_scalar_vector(999, 1)), "1");
  EXPECT_EQ(texts(od::mapped_scalar_vector(0, 3)), "0 0 0");
  EXPECT_EQ(texts(od::mapped_scalar_vector(1, 2)).substr(0, 8), "0 0.0005");
}

// Both checks pass, but only the special expression is recorded, and only under the exact raw form
// and length it ran with.
TEST(PassedDistributions, OnlyExpressionsOfTheRawResultAreShared) {
  od::PassedDistributions shared;
  const od::RawForm raw{od::RawForm::Kind::kVectorOutput, 3};
  const Task special = task_with_output(R"({"$special":"task_output_l1_normalized"})");
  const Task program = task_with_output(R"({"$starlark":"output"})");
  ASSERT_TRUE(
      od::check_vector_distribution(1, InputValue{std::string("x")}, special, raw, 3, shared).ok());
  ASSERT_TRUE(
      od::check_vector_distribution(1, InputValue{std::string("x")}, program, raw, 3, shared).ok());
  // Any change defeats the lookup: another length, another raw kind, no raw form, another special
  // name, or a Starlark program.
  EXPECT_TRUE(shared.known(special, raw, 3));
  EXPECT_FALSE(shared.known(special, raw, 2));
  EXPECT_FALSE(shared.known(special, od::RawForm{od::RawForm::Kind::kMappedScalars, 3}, 3));
  EXPECT_FALSE(shared.known(task_with_output(R"({"$special":"output"})"), raw, 3));
  EXPECT_FALSE(shared.known(program, raw, 3));  // it may read the input
  EXPECT_FALSE(shared.known(special, std::nullopt, 3));
}

TEST(ScalarDistribution, Codes) {
  // The shared wording of the OD02 and OD03 messages, which continue with the offending minimum or
  // maximum.
  const std::string biased =
      "output expression is biased \u2014 when given raw outputs ranging from 0.0 to 1.0, the ";
  const struct {
    std::string_view output;
    // Expected texts are prefixes because the rest of each message holds details such as the
    // evaluation error or full averages.
    std::string expected;  // a prefix; empty: passes
  } rows[] = {
      {R"({"$special":"output"})", ""},
      {R"({"$starlark":"[output]"})", ""},  // not a scalar: judged elsewhere
      {R"({"$jmespath":"length("})",
       "OD01: Task [4]: output expression evaluation failed during distribution check (trial 0): "},
      {R"({"$starlark":"0.5 + output / 2"})",
       "OD02: Task [4]: " + biased + "minimum compiled output was 0.5 (expected near 0.0)"},
      {R"({"$starlark":"output / 2"})",
       "OD03: Task [4]: " + biased + "maximum compiled output was 0.5 (expected near 1.0)"},
      {R"({"$starlark":"output * output"})",
       "OD04: Task [4]: output expression is non-uniform \u2014 the average compiled output was "
       "0.33"},
  };
  // An empty expected string demands a pass; otherwise only the message's leading characters are
  // compared.
  for (const auto& row : rows) {
    const std::string message = scalar_outcome(row.output);
    if (row.expected.empty()) {
      EXPECT_EQ(message, "") << row.output;
    } else {
      EXPECT_EQ(message.substr(0, row.expected.size()), row.expected) << message;
    }
  }
  // Systematic vectors reduced to a scalar.
  EXPECT_EQ(scalar_outcome(R"({"$special":"task_output_weighted_sum"})", 2), "");
}

TEST(VectorDistribution, Codes) {
  // Three completion scores, the raw form most rows below use with n 3.
  const od::RawForm scores{Raw::kVectorCompletionScores, 3};
  EXPECT_EQ(vector_outcome(R"({"$special":"output"})", scores, 3), "");
  // Identity passes on raw vector output of length 2 as well as on scores.
  EXPECT_EQ(vector_outcome(R"({"$special":"output"})", {Raw::kVectorOutput, 2}, 2), "");
  // Not a vector of n elements: judged elsewhere.
  EXPECT_EQ(vector_outcome(R"({"$special":"output"})", scores, 4), "");
  // The weighted sum reduces the vector to a scalar, which is also judged elsewhere and passes
  // here.
  EXPECT_EQ(vector_outcome(R"({"$special":"task_output_weighted_sum"})", scores, 3), "");

  const struct {
    std::string_view output;
    std::string_view expected_head;
  } rows[] = {
      {R"({"$jmespath":"length("})",
       "OD05: Task [4]: output expression evaluation failed during distribution check (trial 0): "},
      {R"({"$starlark":"[0.5 + x / 2 for x in output]"})",
       "OD06: Task [4], element [0]: output expression is biased \u2014 when given systematic raw "
       "outputs, the minimum compiled value for this element was 0.5 (expected near 0.0)"},
      {R"({"$starlark":"[x / 2 for x in output]"})",
       "OD07: Task [4], element [0]: output expression is biased \u2014 when given systematic raw "
       "outputs, the maximum compiled value for this element was 0.5 (expected near 1.0)"},
      {R"({"$starlark":"[x * x for x in output]"})",
       "OD08: Task [4], element [0]: output expression is non-uniform \u2014 the average "
       "compiled value for this element was 0."},
  };
  // Each expression runs on the three scores, and only the head of each message is compared.
  for (const auto& row : rows) {
    const std::string message = vector_outcome(row.output, scores, 3);
    EXPECT_EQ(head(message, row.expected_head), row.expected_head);
  }
  // The OD08 message also states the 1/3 target per element after the average, so that text is
  // searched for anywhere in the message.
  const std::string od08 = vector_outcome(R"({"$starlark":"[x * x for x in output]"})", scores, 3);
  EXPECT_NE(od08.find("(expected near 0.3333). Each element should average around 1/3 when given "
                      "uniformly distributed raw outputs."),
            std::string::npos)
      << od08;
  // Division by the sum of mapped scalars fails on the all-zero first trial.
  EXPECT_EQ(vector_outcome(R"({"$starlark":"[x / sum(output) for x in output]"})",
                           {Raw::kMappedScalars, 2}, 2),
            "OD09: Task [4]: output expression fails when all mapped scalar outputs are zero "
            "(division by zero). The expression must handle the case where sum(output) == 0, "
            "e.g. use `x / sum(output) if sum(output) > 0 else 1.0 / len(output)`.");
  // The guarded form falls back to 1.0 / len(output) when the sum is zero, so the all-zero trial
  // no longer fails.
  EXPECT_EQ(
      vector_outcome(
          R"({"$starlark":"[x / sum(output) if sum(output) > 0 else 1.0 / len(output) for x in output]"})",
          {Raw::kMappedScalars, 2}, 2),
      "");
  // A hostile output length is refused, not allocated.
  const std::string cv43 =
      "CV43: Task [4]: output length 1073741824 is beyond the supported maximum of 65536";
  // 1u << 30 is 1073741824, above the 65536 cap named in the message, and only the CV43 head is
  // compared.
  EXPECT_EQ(
      head(vector_outcome(R"({"$special":"output"})", {Raw::kVectorOutput, 1u << 30}, 1u << 30),
           cv43),
      cv43);
}

}  // namespace

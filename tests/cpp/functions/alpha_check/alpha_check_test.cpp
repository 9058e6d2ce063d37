// The alpha function checks, seeded: the rules over per-task records and how
// a skipped task counts as a second value. The tables of failing definitions live in the Python
// suite.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/functions/alpha_scalar/check/branch.hpp"
#include "src/functions/alpha_scalar/check/common.hpp"
#include "src/functions/alpha_scalar/check/leaf.hpp"
#include "src/functions/alpha_vector/check/common.hpp"
#include "tests/cpp/functions/test_support.hpp"

namespace {

namespace scalar = functions::alpha_scalar;
namespace vector = functions::alpha_vector;
using scalar::check::common::FixedValues;
using vector::check::common::PositionalValues;

std::string outcome(const functions::check::CheckResult<>& r) {
  return r.ok() ? "" : r.error().message;
}

FixedValues fixed(std::vector<std::string> texts, bool skipped) {
  return FixedValues{{texts.begin(), texts.end()}, skipped};
}

TEST(AlphaCheckRules, FixedValueRule) {
  // One text, never skipped, fails; a skip counts as a second value.
  EXPECT_EQ(scalar::check::common::first_fixed_task(
                {fixed({"a", "b"}, false), fixed({"a"}, true), fixed({"a"}, false)}),
            2u);
  EXPECT_EQ(scalar::check::common::first_fixed_task({fixed({}, false)}), 0u);
  // A task skipped for every input has nothing but its skip.
  EXPECT_EQ(scalar::check::common::first_fixed_task({fixed({"a", "b"}, false), fixed({}, true)}),
            1u);
  EXPECT_FALSE(
      scalar::check::common::first_fixed_task({fixed({"a"}, true), fixed({"a", "b"}, false)}));
}

TEST(AlphaCheckRules, PositionalAndVariedRules) {
  PositionalValues varied;
  varied.record({"a", "b", "c"});
  varied.record({"b", "a"});
  PositionalValues fixed_second;
  fixed_second.record({"a", "x"});
  fixed_second.record({"b", "x", "z"});
  PositionalValues equal;  // every position differs between inputs, never within one
  equal.record({"a", "a"});
  equal.record({"b", "b"});
  const std::vector<FixedValues> never_skipped(3);
  namespace common = vector::check::common;

  auto at = common::first_fixed_position(never_skipped, {varied, fixed_second, equal});
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, (std::pair<size_t, uint64_t>{1, 1}));
  // Position 2 of the first task was seen once: nothing to judge.
  EXPECT_FALSE(common::first_fixed_position(never_skipped, {varied, equal}));
  // A task ever skipped never fails either rule.
  EXPECT_FALSE(
      common::first_fixed_position({FixedValues{}, fixed({}, true)}, {varied, fixed_second}));

  EXPECT_EQ(common::first_unvaried_task(never_skipped, {varied, fixed_second, equal}, false), 2u);
  EXPECT_FALSE(
      common::first_unvaried_task({FixedValues{}, fixed({}, true)}, {varied, equal}, false));
  // With mapped_only, tasks that never compiled to instances are passed over.
  EXPECT_FALSE(common::first_unvaried_task(never_skipped, {varied, fixed_second, equal}, true));
  equal.mapped = true;
  EXPECT_EQ(common::first_unvaried_task(never_skipped, {varied, fixed_second, equal}, true), 2u);
}

constexpr std::string_view kSchema =
    R"({"type":"object","properties":{"q":{"type":"string"}},"required":["q"]})";
constexpr std::string_view kResponses =
    R"([[{"type":"text","text":"yes"}],[{"type":"text","text":"no"}]])";

std::string completion(std::string_view messages, std::string_view skip = "null") {
  return R"({"type":"vector.completion","skip":)" + std::string(skip) + R"(,"messages":)" +
         std::string(messages) + R"(,"responses":)" + std::string(kResponses) + "}";
}

std::string scalar_function(std::string_view type, const std::string& tasks) {
  return R"({"type":")" + std::string(type) + R"(","description":"d","input_schema":)" +
         std::string(kSchema) + R"(,"tasks":[)" + tasks + "]}";
}

const std::string kAsk =
    R"({"$starlark":"[{'role':'user','content':[{'type':'text','text':'q: ' + input['q']}]}]"})";
const std::string kFixedAsk =
    R"({"$starlark":"[{'role':'user','content':[{'type':'text','text':'q'}]}]"})";

std::string leaf_scalar(const std::string& tasks, std::optional<uint64_t> seed) {
  auto f = functions_test::read<scalar::function::RemoteFunction>(
      scalar_function("alpha.scalar.leaf.function", tasks));
  return outcome(scalar::check::leaf::check_alpha_leaf_scalar_function(std::move(f), seed));
}

std::string branch_scalar(const std::string& tasks) {
  auto f = functions_test::read<scalar::function::RemoteFunction>(
      scalar_function("alpha.scalar.branch.function", tasks));
  return outcome(
      scalar::check::branch::check_alpha_branch_scalar_function(std::move(f), nullptr, 7));
}

TEST(AlphaScalarChecks, SkippedTasksAreNotFixed) {
  const std::string skip_when_empty = R"({"$jmespath":"input.q == ''"})";
  // Fixed messages fail unless the task is skipped for some input while
  // another task runs.
  EXPECT_EQ(leaf_scalar(completion(kAsk) + "," + completion(kFixedAsk), 1).substr(0, 13),
            "AS19: Task [1");
  EXPECT_EQ(leaf_scalar(completion(kAsk) + "," + completion(kFixedAsk, skip_when_empty), 1), "");

  const std::string call = R"({"type":"alpha.scalar.function","remote":"mock","name":"f",)";
  const std::string constant = call + R"("input":{"$jmespath":"`1`"}})";
  const std::string varied = call + R"("input":{"$jmespath":"input"}})";
  EXPECT_EQ(branch_scalar(varied + "," + constant).substr(0, 13), "AB10: Task [1");
  EXPECT_EQ(branch_scalar(varied + "," + call + R"("skip":)" + skip_when_empty +
                          R"(,"input":{"$jmespath":"`1`"}})"),
            "");
}

}  // namespace

/*
 * Checks an alpha scalar branch function: it rejects a leaf, transpiles the function and checks
 * its opening parts, then compiles the tasks against each generated example input, checking each
 * task's scalar distribution once and collecting task input texts per task. With two or more
 * examples the collected texts go to check_fixed_values under AB10, and the placeholder check ends
 * it.
 */
#include "src/functions/alpha_scalar/check/branch.hpp"

#include <vector>

#include "src/functions/check/check_generator.hpp"
#include "src/functions/check/check_output_expression.hpp"
#include "src/functions/check/compile_and_validate.hpp"

namespace functions::alpha_scalar::check::branch {

using common::num;
using expression::input_value::InputValue;
using functions::check::CheckResult;
using functions::check::fail;
using functions::check::passed;
namespace cv = functions::check::compile_and_validate;

CheckResult<> check_alpha_branch_scalar_function(function::RemoteFunction function,
                                                 const common::ChildDefinitions* children,
                                                 std::optional<uint64_t> seed) {
  if (function.is_leaf()) {
    return fail("AB01: Expected alpha.scalar.branch.function, got alpha.scalar.leaf.function");
  }
  const functions::function::RemoteFunction f = std::move(function).transpile();
  const auto& scalar = std::get<functions::function::RemoteFunction::Scalar>(f.value);
  QUORUM_TRY(const uint64_t count,
             common::check_opening(scalar.description, scalar.input_schema, scalar.tasks.size(),
                                   "AB03: Functions must have at least one task"));

  // The converted children are held here so that child_map can point into them; child_map is null
  // when no children were given.
  std::optional<cv::Children> converted;
  if (children) converted = common::convert_children(*children);
  const cv::Children* child_map = converted ? &*converted : nullptr;
  // One slot per task, filled across all examples.
  std::vector<common::FixedValues> fixed(scalar.tasks.size());
  common::DistributionKeys checked;
  functions::check::check_output_expression::PassedDistributions shared;
  rng::ChaCha12Rng g = functions::check::check_generator(seed);

  auto per_input = [&](std::string_view label, const InputValue& input) -> CheckResult<> {
    QUORUM_TRY(const functions::function::CompiledTasks entries,
               cv::compile_and_validate_one_input(label, f, input, child_map));
    for (size_t i = 0; i < entries.size(); ++i) {
      // Only entries holding one Task are checked; absent entries and other forms are skipped.
      if (!entries[i] || !entries[i]->is_one()) continue;
      // checked is keyed by (task index, 0), so each task's distribution is checked with the first
      // input that compiles it and not again.
      if (checked.emplace(i, 0).second) {
        QUORUM_CHECK(functions::check::check_output_expression::check_scalar_distribution(
            i, input, std::get<functions::task::Task>(entries[i]->value), std::nullopt, shared));
      }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i]) {
        fixed[i].skipped = true;
      } else if (entries[i]->is_one()) {
        std::string text =
            cv::extract_task_input(std::get<functions::task::Task>(entries[i]->value));
        // An empty extracted text is not recorded.
        if (!text.empty()) fixed[i].texts.insert(std::move(text));
      }
    }
    return passed();
  };
  QUORUM_TRY(const uint64_t seen,
             common::for_each_example(scalar.input_schema, count, g, per_input));
  if (seen == 0) return fail("AB09: Failed to generate any example inputs from input_schema");
  // Fixed values are judged only when at least two examples were seen.
  if (seen >= 2) {
    QUORUM_CHECK(common::check_fixed_values(
        fixed,
        "AB10: Task [{}]: task input is a fixed value \u2014 task inputs must be derived from the "
        "parent input, otherwise the score is useless"));
  }
  return common::check_placeholders(scalar.tasks, seed, "AB11", "AB11");
}

}  // namespace functions::alpha_scalar::check::branch

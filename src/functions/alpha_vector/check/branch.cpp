/*
 * Checks an alpha branch vector function in a fixed order: shape (AW01), the scalar-like count
 * taken from the alpha form, translation, the opening checks, the task mix (AW08, AW09), then a
 * walk over example inputs. It finishes with the fixed-value (AW18), positional (AW19, AW20) and
 * placeholder (AW21, AW22) checks. For each input the lambda checks the vector fields and compiles
 * with the converted children. It then checks each task's distribution once per (task, length),
 * records task inputs for the closing rules, and checks split and merge.
 */
#include "src/functions/alpha_vector/check/branch.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "src/functions/alpha_vector/check/common.hpp"
#include "src/functions/check/check_generator.hpp"
#include "src/functions/check/check_output_expression.hpp"

namespace functions::alpha_vector::check::branch {

using alpha_scalar::check::common::num;
using functions::check::CheckResult;
using functions::check::fail;
using functions::check::passed;
using functions::expression::input_value::InputValue;
namespace scalar_common = alpha_scalar::check::common;
namespace cv = functions::check::compile_and_validate;
namespace od = functions::check::check_output_expression;

namespace {

// Scalar-like tasks run once per input item after translation; at most half
// of a branch's tasks may be, and never its only task.
uint64_t count_scalar_like(const std::vector<task::BranchTaskExpression>& tasks) {
  // Tasks of any other kind are not counted.
  uint64_t scalar_like = 0;
  for (const auto& t : tasks) {
    if (std::holds_alternative<task::ScalarFunctionTaskExpression>(t.value) ||
        std::holds_alternative<task::PlaceholderScalarFunctionTaskExpression>(t.value)) {
      ++scalar_like;
    }
  }
  return scalar_like;
}

CheckResult<> check_task_mix(uint64_t scalar_like, uint64_t total) {
  // A single task that is scalar-like fails AW08, whatever the mix rule would say.
  if (total == 1 && scalar_like == 1) {
    return fail(
        "AW08: A branch vector function with a single task must use a vector-like task "
        "(vector.function or placeholder.vector.function)");
  }
  // Exactly half passes: 1 of 2 gives 2 > 2, which is false. 3 of 5 gives 6 > 5 and reports 60%; 2
  // of 3 reports 67%; 5 of 8 is 62.5 and reports 62%.
  if (total >= 2 && 2 * scalar_like > total) {
    // Rounded to nearest, ties to even (the default rounding mode).
    const double percent =
        std::nearbyint(static_cast<double>(scalar_like) / static_cast<double>(total) * 100.0);
    return fail(
        "AW09: At most 50% of tasks in a branch vector function may be scalar-like, found {}/{} "
        "({}%)",
        {num(scalar_like), num(total), num(static_cast<uint64_t>(percent))});
  }
  return passed();
}

}  // namespace

CheckResult<> check_alpha_branch_vector_function(function::RemoteFunction function,
                                                 const scalar_common::ChildDefinitions* children,
                                                 std::optional<uint64_t> seed) {
  if (function.is_leaf()) {
    return fail("AW01: Expected alpha.vector.branch.function, got alpha.vector.leaf.function");
  }
  // Counted before translation, which maps scalar-like tasks over the items.
  const uint64_t scalar_like =
      count_scalar_like(std::get<function::RemoteFunction::Branch>(function.value).tasks);
  const functions::function::RemoteFunction f = std::move(function).transpile();
  const auto& vector = std::get<functions::function::RemoteFunction::Vector>(f.value);
  QUORUM_TRY(const uint64_t count, scalar_common::check_opening(
                                       vector.description, vector.input_schema, vector.tasks.size(),
                                       "AW02: Functions must have at least one task"));
  // Run after the opening checks, so a function without tasks fails AW02 before this.
  QUORUM_CHECK(check_task_mix(scalar_like, vector.tasks.size()));

  const auto fields = common::fields_of(vector);
  const common::VectorExpressions expressions(vector);
  // Children are converted once for all inputs; without a map a null pointer is passed on.
  std::optional<cv::Children> converted;
  if (children) converted = scalar_common::convert_children(*children);
  const cv::Children* child_map = converted ? &*converted : nullptr;
  std::vector<scalar_common::FixedValues> fixed(vector.tasks.size());
  std::vector<common::PositionalValues> positional(vector.tasks.size());
  scalar_common::DistributionKeys checked;
  od::PassedDistributions shared;
  rng::ChaCha12Rng g = functions::check::check_generator(seed);

  auto per_input = [&](std::string_view label, const InputValue& input) -> CheckResult<> {
    QUORUM_CHECK(functions::check::check_vector_fields::check_vector_fields_for_input(fields, label,
                                                                                      input, g));
    QUORUM_TRY(const functions::function::CompiledTasks entries,
               cv::compile_and_validate_one_input(label, f, input, child_map));
    const uint64_t n = expressions.output_length_or_zero(input);
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i]) continue;
      // A single task is checked as a vector output of length n, keyed by (i, n); a mapped entry
      // is checked as r mapped scalars, keyed by (i, r). Both share the one set of checked keys.
      if (entries[i]->is_one()) {
        if (checked.emplace(i, n).second) {
          QUORUM_CHECK(od::check_vector_distribution(
              i, input, std::get<functions::task::Task>(entries[i]->value),
              {od::RawForm::Kind::kVectorOutput, n}, n, shared));
        }
        continue;
      }
      const auto& instances = std::get<std::vector<functions::task::Task>>(entries[i]->value);
      const uint64_t r = instances.size();
      // An empty list of instances has no front() to check and is skipped.
      if (r > 0 && checked.emplace(i, r).second) {
        // The instances share one output expression.
        QUORUM_CHECK(od::check_vector_distribution(
            i, input, instances.front(), {od::RawForm::Kind::kMappedScalars, r}, n, shared));
      }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i]) {
        fixed[i].skipped = true;
      } else if (entries[i]->is_one()) {
        std::string text =
            cv::extract_task_input(std::get<functions::task::Task>(entries[i]->value));
        // An empty input text is not recorded.
        if (!text.empty()) fixed[i].texts.insert(std::move(text));
      } else {
        const auto& instances = std::get<std::vector<functions::task::Task>>(entries[i]->value);
        std::vector<std::string> texts;
        texts.reserve(instances.size());
        // The whole mapped entry is recorded as one bracketed, comma-joined text, so inputs 1 and
        // 2 give "[1,2]"; the item texts also go to the positional record in order.
        std::string list = "[";
        for (const auto& instance : instances) {
          texts.push_back(cv::extract_task_input(instance));
          if (list.size() > 1) list.push_back(',');
          list += texts.back();
        }
        list.push_back(']');
        fixed[i].texts.insert(std::move(list));
        positional[i].mapped = true;
        positional[i].record(std::move(texts));
      }
    }
    // Split and merge are checked last for each input, after its task inputs are recorded; the
    // four codes are its messages.
    return expressions.check_split_merge(label, input, g, f, child_map,
                                         {"AW13", "AW14", "AW15", "AW16"});
  };
  QUORUM_TRY(const uint64_t seen,
             scalar_common::for_each_example(vector.input_schema, count, g, per_input));
  if (seen == 0) return fail("AW17: Failed to generate any example inputs from input_schema");
  // The closing rules need at least two inputs to show variation.
  if (seen >= 2) {
    QUORUM_CHECK(scalar_common::check_fixed_values(
        fixed,
        "AW18: Task [{}]: task input is a fixed value \u2014 task inputs must be derived from the "
        "parent input, otherwise the score is useless"));
    QUORUM_CHECK(common::check_positions(
        fixed, positional, true,
        "AW19: Task [{}]: mapped input at index {} is a fixed value \u2014 mapped inputs must be "
        "derived from the parent input",
        "AW20: Task [{}]: all mapped inputs are equal to each other for every example input "
        "\u2014 rankings are useless if every item is the same"));
  }
  // Placeholder field checks come last, with the check's own seed rather than g.
  return scalar_common::check_placeholders(vector.tasks, seed, "AW21", "AW22");
}

}  // namespace functions::alpha_vector::check::branch

/*
 * Runs an alpha leaf through its checks in a fixed order: shape (AS01), response counts taken from
 * the alpha form, translation, the opening checks, the two-response minimum (AS10), then a walk
 * over example inputs. Each input is compiled without children. Each single vector completion has
 * its score distribution checked, and its compiled JSON and modalities are recorded. That record
 * is state the per-input lambda shares with the closing fixed-value (AS19) and modality-coverage
 * (AS20) checks.
 */
#include "src/functions/alpha_scalar/check/leaf.hpp"

#include <vector>

#include "src/functions/alpha_scalar/check/common.hpp"
#include "src/functions/check/check_generator.hpp"
#include "src/functions/check/check_modalities.hpp"
#include "src/functions/check/check_output_expression.hpp"
#include "src/functions/check/compile_and_validate.hpp"

namespace functions::alpha_scalar::check::leaf {

using common::num;
using expression::input_value::InputValue;
using functions::check::CheckResult;
using functions::check::fail;
using functions::check::passed;
namespace modalities = functions::check::check_modalities;

CheckResult<> check_alpha_leaf_scalar_function(function::RemoteFunction function,
                                               std::optional<uint64_t> seed) {
  if (!function.is_leaf()) {
    return fail("AS01: Expected alpha.scalar.leaf.function, got alpha.scalar.branch.function");
  }
  // The fixed responses are counted before translation turns them into
  // literal slots.
  std::vector<size_t> response_counts;
  // These std::get calls cannot fail: the form is a leaf, and a leaf task's only alternative is a
  // vector completion.
  for (const auto& t : std::get<function::RemoteFunction::Leaf>(function.value).tasks) {
    response_counts.push_back(
        std::get<task::VectorCompletionTaskExpression>(t.value).responses.size());
  }
  const functions::function::RemoteFunction f = std::move(function).transpile();
  const auto& scalar = std::get<functions::function::RemoteFunction::Scalar>(f.value);
  QUORUM_TRY(const uint64_t count,
             common::check_opening(scalar.description, scalar.input_schema, scalar.tasks.size(),
                                   "AS03: Functions must have at least one task"));
  // Reported after the opening checks, so their failures come first; the first short task is
  // named, as in "Task [1]: ... found 1".
  for (size_t i = 0; i < response_counts.size(); ++i) {
    if (response_counts[i] < 2) {
      return fail("AS10: Task [{}]: responses must have at least 2 responses, found {}",
                  {num(i), num(response_counts[i])});
    }
  }

  modalities::Modalities schema_kinds{};
  modalities::Modalities task_kinds{};
  modalities::collect_schema_modalities(scalar.input_schema, schema_kinds);
  std::vector<common::FixedValues> fixed(scalar.tasks.size());
  common::DistributionKeys checked;
  functions::check::check_output_expression::PassedDistributions shared;
  rng::ChaCha12Rng g = functions::check::check_generator(seed);

  auto per_input = [&](std::string_view label, const InputValue& input) -> CheckResult<> {
    QUORUM_TRY(const functions::function::CompiledTasks entries,
               functions::check::compile_and_validate::compile_and_validate_one_input(
                   label, f, input, nullptr));
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto* vc = common::single_completion(entries[i]);
      if (!vc) continue;
      const functions::task::Task& t = *common::single_task(entries[i]);
      // Each (task, response count) pair is checked once. The responses are literal after
      // translation, so a task's count does not change between inputs, and its distribution is
      // checked on the first input that compiles it to one completion.
      if (checked.emplace(i, vc->responses.size()).second) {
        QUORUM_CHECK(functions::check::check_output_expression::check_scalar_distribution(
            i, input, t, vc->responses.size(), shared));
      }
    }
    // A second pass, reached only once every distribution of this input has passed.
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i]) fixed[i].skipped = true;
      const auto* vc = common::single_completion(entries[i]);
      if (!vc) continue;
      // Messages, responses and output in this order: the compiled task's
      // own fields.
      fixed[i].texts.insert(record::to_json(*vc));
      modalities::collect_task_modalities(vc->messages, vc->responses, task_kinds);
    }
    return passed();
  };
  QUORUM_TRY(const uint64_t seen,
             common::for_each_example(scalar.input_schema, count, g, per_input));
  if (seen == 0) return fail("AS18: Failed to generate any example inputs from input_schema");
  // One input cannot show a task varying, so the fixed-value rule needs at least two.
  if (seen >= 2) {
    QUORUM_CHECK(common::check_fixed_values(
        fixed,
        "AS19: Task [{}]: task has fixed parameters \u2014 messages, tools, and/or responses must "
        "be derived from the parent input, otherwise the score is useless"));
  }
  return modalities::check_modality_coverage(schema_kinds, task_kinds, "AS20");
}

}  // namespace functions::alpha_scalar::check::leaf

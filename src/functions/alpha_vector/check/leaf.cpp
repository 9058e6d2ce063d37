/*
 * Runs the quality check of an alpha leaf vector function. After a branch function is rejected,
 * the function is translated and passes the shared opening checks. Then, for each example input,
 * per_input runs the vector field check, compiles the tasks, and checks each completion task's
 * score distribution once per task and response count. It also records skips and per-position
 * responses, and merges splits back. The positional rules run only once two inputs were seen, and
 * modality coverage ends the check. All state is shared across inputs by reference capture,
 * including the generator g.
 */
#include "src/functions/alpha_vector/check/leaf.hpp"

#include <string>
#include <vector>

#include "src/functions/alpha_vector/check/common.hpp"
#include "src/functions/check/check_generator.hpp"
#include "src/functions/check/check_modalities.hpp"
#include "src/functions/check/check_output_expression.hpp"

namespace functions::alpha_vector::check::leaf {

using alpha_scalar::check::common::num;
using functions::check::CheckResult;
using functions::check::fail;
using functions::check::passed;
using functions::expression::input_value::InputValue;
namespace scalar_common = alpha_scalar::check::common;
namespace modalities = functions::check::check_modalities;
namespace od = functions::check::check_output_expression;

CheckResult<> check_alpha_leaf_vector_function(function::RemoteFunction function,
                                               std::optional<uint64_t> seed) {
  // is_leaf tests variant index 1, so any other value is the branch form named in the message.
  if (!function.is_leaf()) {
    return fail("AV01: Expected alpha.vector.leaf.function, got alpha.vector.branch.function");
  }
  // The function is consumed here, and every later step looks only at its translated vector form.
  const functions::function::RemoteFunction f = std::move(function).transpile();
  const auto& vector = std::get<functions::function::RemoteFunction::Vector>(f.value);
  QUORUM_TRY(const uint64_t count, scalar_common::check_opening(
                                       vector.description, vector.input_schema, vector.tasks.size(),
                                       "AV03: Functions must have at least one task"));

  const auto fields = common::fields_of(vector);
  const common::VectorExpressions expressions(vector);
  modalities::Modalities schema_kinds{};
  modalities::Modalities task_kinds{};
  modalities::collect_schema_modalities(vector.input_schema, schema_kinds);
  // fixed and positional are indexed by task position and sized to the task list.
  std::vector<scalar_common::FixedValues> fixed(vector.tasks.size());
  std::vector<common::PositionalValues> positional(vector.tasks.size());
  scalar_common::DistributionKeys checked;
  od::PassedDistributions shared;
  rng::ChaCha12Rng g = functions::check::check_generator(seed);

  auto per_input = [&](std::string_view label, const InputValue& input) -> CheckResult<> {
    QUORUM_CHECK(functions::check::check_vector_fields::check_vector_fields_for_input(fields, label,
                                                                                      input, g));
    QUORUM_TRY(const functions::function::CompiledTasks entries,
               functions::check::compile_and_validate::compile_and_validate_one_input(
                   label, f, input, nullptr));
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto* vc = scalar_common::single_completion(entries[i]);
      if (!vc) continue;
      const functions::task::Task& t = *scalar_common::single_task(entries[i]);
      const uint64_t h = vc->responses.size();
      // emplace reports a new (task, response count) pair. Example: task 0 with 3 responses is
      // checked once however many inputs give 3 responses, but again when some input gives 4.
      if (checked.emplace(i, h).second) {
        QUORUM_CHECK(od::check_vector_distribution(
            i, input, t, {od::RawForm::Kind::kVectorCompletionScores, h},
            expressions.output_length_or_zero(input), shared));
      }
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      // A null entry marks the task skipped, which exempts it from both positional rules.
      if (!entries[i]) fixed[i].skipped = true;
      const auto* vc = scalar_common::single_completion(entries[i]);
      if (!vc) continue;
      modalities::collect_task_modalities(vc->messages, vc->responses, task_kinds);
      std::vector<std::string> texts;
      texts.reserve(vc->responses.size());
      // Responses are compared by JSON text, so two responses count as equal exactly when they
      // serialize alike.
      for (const auto& response : vc->responses) texts.push_back(record::to_json(response));
      positional[i].record(std::move(texts));
    }
    return expressions.check_split_merge(label, input, g, f, nullptr,
                                         {"AV09", "AV10", "AV11", "AV12"});
  };
  QUORUM_TRY(const uint64_t seen,
             scalar_common::for_each_example(vector.input_schema, count, g, per_input));
  if (seen == 0) return fail("AV15: Failed to generate any example inputs from input_schema");
  // From one input alone, no position has been seen twice, so the positional rules run only from
  // two inputs on.
  if (seen >= 2) {
    QUORUM_CHECK(common::check_positions(
        fixed, positional, false,
        "AV16: Task [{}]: response at index {} is a fixed value \u2014 responses must be derived "
        "from an array in the input",
        "AV17: Task [{}]: all responses are equal to each other for every example input \u2014 "
        "rankings are useless if every item is the same"));
  }
  // The media kinds found in the schema are compared with those gathered from task messages and
  // responses.
  return modalities::check_modality_coverage(schema_kinds, task_kinds, "AV18");
}

}  // namespace functions::alpha_vector::check::leaf

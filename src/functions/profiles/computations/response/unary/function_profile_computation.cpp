/*
 * Converts an accumulated profile computation chunk into the final computation record, consuming
 * the chunk.
 */
#include "src/functions/profiles/computations/response/unary/function_profile_computation.hpp"

#include <utility>

namespace functions::profiles::computations::response::unary::function_profile_computation {

FunctionProfileComputation FunctionProfileComputation::from(
    streaming::function_profile_computation_chunk::FunctionProfileComputationChunk chunk) {
  using FinalExecution =
      functions::executions::response::unary::function_execution::FunctionExecution;
  FunctionProfileComputation out;
  out.id = std::move(chunk.id);
  out.executions.reserve(chunk.executions.size());
  for (auto& e : chunk.executions) {
    // Index, dataset, n and retry are copied; the inner execution chunk is consumed to build the
    // final execution.
    out.executions.push_back(
        {e.index, e.dataset, e.n, e.retry, FinalExecution::from(std::move(e.inner))});
  }
  // An absent executions_errors becomes false.
  out.executions_errors = chunk.executions_errors.value_or(false);
  // An absent profile, fitting stats or usage leaves the output's default.
  if (chunk.profile) out.profile = std::move(*chunk.profile);
  if (chunk.fitting_stats) out.fitting_stats = std::move(*chunk.fitting_stats);
  // retry_token and function stay optional and are moved as they are.
  out.retry_token = std::move(chunk.retry_token);
  out.created = chunk.created;
  out.function = std::move(chunk.function);
  if (chunk.usage) out.usage = std::move(*chunk.usage);
  return out;
}

}  // namespace functions::profiles::computations::response::unary::function_profile_computation

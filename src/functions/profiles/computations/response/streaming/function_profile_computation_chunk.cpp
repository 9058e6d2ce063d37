/*
 * Merges a later profile computation chunk into an accumulated one.
 */
#include "src/functions/profiles/computations/response/streaming/function_profile_computation_chunk.hpp"

namespace functions::profiles::computations::response::streaming::
    function_profile_computation_chunk {

merge::Status FunctionProfileComputationChunk::push(const FunctionProfileComputationChunk& later) {
  using Entry = function_execution_chunk::FunctionExecutionChunk;
  QUORUM_CHECK(merge::merge_by_index(
      executions, later.executions, [](const Entry& e) { return e.index; },
      [](Entry& into, const Entry& from) { return into.inner.push(from.inner); }));
  // Comparing with true leaves this value as it is when the later one is absent or false, so once
  // true it stays true.
  if (later.executions_errors == true) executions_errors = true;
  // A present later value overwrites this one whole; nothing inside it is merged.
  if (later.profile) profile = later.profile;
  if (later.fitting_stats) fitting_stats = later.fitting_stats;
  if (later.retry_token) retry_token = later.retry_token;
  // The status of the usage merge is the result of the whole push.
  return agent::completions::response::usage::push_optional(usage, later.usage);
}

}  // namespace
   // functions::profiles::computations::response::streaming::function_profile_computation_chunk

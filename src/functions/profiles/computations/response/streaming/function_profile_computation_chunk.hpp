// FunctionProfileComputationChunk: one streamed chunk of a profile
// computation, or the accumulation of several.
//
// Fields in declared order, the order of every written form, of the
// missing-field checks and of the random draws: id, executions,
// executions_errors?, profile? (the computed inline tasks profile),
// fitting_stats?, retry_token?, created, function? (written as null when
// absent), object ("function.profile.computation.chunk"), usage?. The other
// absent optional fields are left out when written.
//
// A plain value owning everything it holds; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/functions/executions/response/streaming/task_chunk.hpp"
#include "src/functions/profile.hpp"
#include "src/functions/profiles/computations/response/fitting_stats.hpp"
#include "src/functions/profiles/computations/response/streaming/function_execution_chunk.hpp"
#include "src/remote/remote_path.hpp"

namespace functions::profiles::computations::response::streaming::
    function_profile_computation_chunk {

namespace merge = agent::completions::response::merge;

struct FunctionProfileComputationChunk {
  std::string id;
  std::vector<function_execution_chunk::FunctionExecutionChunk> executions;
  std::optional<bool> executions_errors;
  std::optional<functions::profile::InlineTasksProfile> profile;
  std::optional<fitting_stats::FittingStats> fitting_stats;
  std::optional<std::string> retry_token;
  uint64_t created = 0;
  std::optional<remote::RemotePath> function;
  record::Tag<"function.profile.computation.chunk"> object;
  std::optional<agent::completions::response::usage::Usage> usage;

  static constexpr std::string_view record_name = "FunctionProfileComputationChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(
      record::field<&FunctionProfileComputationChunk::id>("id"),
      record::field<&FunctionProfileComputationChunk::executions>("executions"),
      record::field<&FunctionProfileComputationChunk::executions_errors>("executions_errors"),
      record::field<&FunctionProfileComputationChunk::profile>("profile"),
      record::field<&FunctionProfileComputationChunk::fitting_stats>("fitting_stats"),
      record::field<&FunctionProfileComputationChunk::retry_token>("retry_token"),
      record::field<&FunctionProfileComputationChunk::created>("created"),
      record::field<&FunctionProfileComputationChunk::function>("function").write_null(),
      record::field<&FunctionProfileComputationChunk::object>("object"),
      record::field<&FunctionProfileComputationChunk::usage>("usage"));

  // Merges a later chunk into this accumulated one, in this order:
  //  1. each later execution goes to the first execution here with the same
  //     index (the search includes executions appended by this merge) and
  //     its execution chunk is merged there (index, dataset, n and retry
  //     stay); an execution without a match is appended as a copy;
  //  2. executions_errors becomes true when the later one is true;
  //  3. profile, fitting_stats and retry_token: replaced whole by a copy of
  //     the later value when it is present;
  //  4. usage: a copy of the later one while absent here, else summed.
  // id, created, function and object keep this chunk's values. Fails only
  // when a usage sum overflows, at any level; this chunk is then partly
  // merged and is to be discarded.
  merge::Status push(const FunctionProfileComputationChunk& later);
};

}  // namespace
   // functions::profiles::computations::response::streaming::function_profile_computation_chunk

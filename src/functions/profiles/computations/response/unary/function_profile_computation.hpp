// FunctionProfileComputation: the final record of a profile computation,
// made from an accumulated chunk by `from`: the ten fields of the chunk with
// final entries, executions_errors, profile, fitting_stats and usage
// required, and the object "function.profile.computation". Every key is
// always written, an absent retry_token or function as null.
//
// The family has no test form: a final record is written back as read.
//
// A plain value owning everything it holds; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/functions/executions/response/unary/task.hpp"
#include "src/functions/profile.hpp"
#include "src/functions/profiles/computations/response/fitting_stats.hpp"
#include "src/functions/profiles/computations/response/streaming/function_profile_computation_chunk.hpp"
#include "src/functions/profiles/computations/response/unary/function_execution.hpp"
#include "src/remote/remote_path.hpp"

namespace functions::profiles::computations::response::unary::function_profile_computation {

struct FunctionProfileComputation {
  std::string id;
  std::vector<function_execution::FunctionExecution> executions;
  bool executions_errors = false;
  functions::profile::InlineTasksProfile profile;
  fitting_stats::FittingStats fitting_stats;
  std::optional<std::string> retry_token;
  uint64_t created = 0;
  std::optional<remote::RemotePath> function;
  record::Tag<"function.profile.computation"> object;
  agent::completions::response::usage::Usage usage;

  static constexpr std::string_view record_name = "FunctionProfileComputation";
  static constexpr auto fields = record::fields(
      record::field<&FunctionProfileComputation::id>("id"),
      record::field<&FunctionProfileComputation::executions>("executions"),
      record::field<&FunctionProfileComputation::executions_errors>("executions_errors"),
      record::field<&FunctionProfileComputation::profile>("profile"),
      record::field<&FunctionProfileComputation::fitting_stats>("fitting_stats"),
      record::field<&FunctionProfileComputation::retry_token>("retry_token").write_null(),
      record::field<&FunctionProfileComputation::created>("created"),
      record::field<&FunctionProfileComputation::function>("function").write_null(),
      record::field<&FunctionProfileComputation::object>("object"),
      record::field<&FunctionProfileComputation::usage>("usage"));

  // Consumes the chunk: executions converted in place and order (their
  // function executions by the final record's from); an absent
  // executions_errors becomes false, an absent profile the empty profile
  // {"tasks": []}, absent fitting statistics all zero, an absent usage the
  // all-zero usage; everything else is moved unchanged.
  static FunctionProfileComputation from(
      streaming::function_profile_computation_chunk::FunctionProfileComputationChunk chunk);
};

}  // namespace functions::profiles::computations::response::unary::function_profile_computation

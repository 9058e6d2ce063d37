// FunctionExecution: the final record of a function execution, made from an
// accumulated chunk by `from`.
//
// The twelve fields of FunctionExecutionChunk with final tasks, tasks_errors,
// output and usage required, and the final kind tag. Every key is always
// written, an absent reasoning, error, retry_token, function or profile as
// null. Task entries hold final executions in turn, to any depth (bounded as
// for the chunk).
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
#include "src/error/response_error.hpp"
#include "src/functions/executions/response/kind_tag.hpp"
#include "src/functions/executions/response/output.hpp"
#include "src/functions/executions/response/streaming/function_execution_chunk.hpp"
#include "src/functions/executions/response/unary/object.hpp"
#include "src/functions/executions/response/unary/reasoning_summary.hpp"
#include "src/remote/remote_path.hpp"

namespace functions::executions::response::unary {

namespace task {
struct Task;
}

namespace function_execution {

struct FunctionExecution {
  std::string id;
  std::vector<task::Task> tasks;
  bool tasks_errors = false;
  std::optional<reasoning_summary::ReasoningSummary> reasoning;
  output::Output output;
  std::optional<error::response_error::ResponseError> error;
  std::optional<std::string> retry_token;
  uint64_t created = 0;
  std::optional<remote::RemotePath> function;
  std::optional<remote::RemotePath> profile;
  object::Object object = object::Object::kScalar;
  agent::completions::response::usage::Usage usage;

  static constexpr std::string_view record_name = "FunctionExecution";
  static constexpr auto fields = record::fields(
      record::field<&FunctionExecution::id>("id"),
      record::field<&FunctionExecution::tasks>("tasks"),
      record::field<&FunctionExecution::tasks_errors>("tasks_errors"),
      record::field<&FunctionExecution::reasoning>("reasoning").write_null(),
      record::field<&FunctionExecution::output>("output"),
      record::field<&FunctionExecution::error>("error").write_null(),
      record::field<&FunctionExecution::retry_token>("retry_token").write_null(),
      record::field<&FunctionExecution::created>("created"),
      record::field<&FunctionExecution::function>("function").write_null(),
      record::field<&FunctionExecution::profile>("profile").write_null(),
      record::field<&FunctionExecution::object, kind_tag::KindTag<object::Object>>("object"),
      record::field<&FunctionExecution::usage>("usage"));

  // Consumes the chunk: tasks converted in place and order (nested
  // executions recursively); an absent tasks_errors becomes false, an absent
  // output {"error": null}, an absent usage the all-zero usage; the kind tag
  // becomes the final one; everything else is moved unchanged.
  static FunctionExecution from(
      streaming::function_execution_chunk::FunctionExecutionChunk&& chunk);

  // The canonical test form, in place:
  //  1. id "" and created 0, retry_token absent;
  //  2. each task's index becomes the last element of its task_path (0 for
  //     an empty path), and its record is put into its test form (nested
  //     executions by this same operation, first);
  //  3. tasks sorted stably by Task::snapshot_sort_key.
  // tasks_errors, reasoning, output, error, function, profile, object and
  // usage stay as they are.
  void normalize_for_tests();

  friend bool operator==(const FunctionExecution&, const FunctionExecution&);
};

}  // namespace function_execution
}  // namespace functions::executions::response::unary

#include "src/functions/executions/response/streaming/function_execution_chunk.hpp"

#include <utility>

#include "src/functions/executions/response/index_merge.hpp"
#include "src/functions/executions/response/streaming/task_chunk.hpp"

namespace functions::executions::response::streaming::function_execution_chunk {

merge::Status FunctionExecutionChunk::push(const FunctionExecutionChunk& later) {
  QUORUM_CHECK(index_merge::push_entries(
      tasks, later.tasks, [](const task_chunk::TaskChunk& t) { return t.index(); },
      [](task_chunk::TaskChunk& into, const task_chunk::TaskChunk& from) -> merge::Status {
        if (into.value.index() != from.value.index()) return merge::ok();  // kinds differ: dropped
        if (auto* function_task = std::get_if<0>(&into.value)) {
          return function_task->inner.push(std::get<0>(from.value).inner);
        }
        return std::get<1>(into.value).push(std::get<1>(from.value));
      }));
  if (later.tasks_errors == true) tasks_errors = true;
  if (later.reasoning) {
    if (reasoning) {
      QUORUM_CHECK(reasoning->push(*later.reasoning));
    } else {
      reasoning = later.reasoning;
    }
  }
  if (later.output) output = later.output;
  if (later.retry_token) retry_token = later.retry_token;
  if (later.error) error = later.error;
  return agent::completions::response::usage::push_optional(usage, later.usage);
}

FunctionExecutionChunk FunctionExecutionChunk::clone() const { return *this; }

bool operator==(const FunctionExecutionChunk&, const FunctionExecutionChunk&) = default;

rng::BuildResult<FunctionExecutionChunk> FunctionExecutionChunk::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<FunctionExecutionChunk>(
      u, [&]() -> rng::BuildResult<FunctionExecutionChunk> {
        FunctionExecutionChunk out;
        out.id = u.string();
        QUORUM_TRY(out.tasks, u.list(task_chunk::TaskChunk::random));
        QUORUM_TRY(out.tasks_errors, u.optional([](rng::Unstructured& v) { return v.boolean(); }));
        QUORUM_TRY(out.reasoning,
                   u.optional(reasoning_summary_chunk::ReasoningSummaryChunk::random));
        QUORUM_TRY(out.output, u.optional(output::Output::random));
        QUORUM_TRY(out.error, u.optional(error::response_error::ResponseError::random));
        QUORUM_TRY(out.retry_token, u.optional([](rng::Unstructured& v) { return v.string(); }));
        out.created = u.u32();
        QUORUM_TRY(out.function, u.optional(remote::RemotePath::random));
        QUORUM_TRY(out.profile, u.optional(remote::RemotePath::random));
        out.object = static_cast<object::Object>(u.choose(2));
        QUORUM_TRY(out.usage, u.optional(agent::completions::response::usage::Usage::random));
        return out;
      });
}

}  // namespace functions::executions::response::streaming::function_execution_chunk

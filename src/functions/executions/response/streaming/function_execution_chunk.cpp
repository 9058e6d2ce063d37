/*
 * Merges function execution chunks. Tasks merge by index, and a function task recurses into this
 * same push on its nested execution. The other optional fields are then combined one by one, with
 * usage last.
 */
#include "src/functions/executions/response/streaming/function_execution_chunk.hpp"

#include <utility>

#include "src/functions/executions/response/streaming/task_chunk.hpp"

namespace functions::executions::response::streaming::function_execution_chunk {

merge::Status FunctionExecutionChunk::push(const FunctionExecutionChunk& later) {
  QUORUM_CHECK(merge::merge_by_index(
      tasks, later.tasks, [](const task_chunk::TaskChunk& t) { return t.index(); },
      [](task_chunk::TaskChunk& into, const task_chunk::TaskChunk& from) -> merge::Status {
        if (into.value.index() != from.value.index()) return merge::ok();  // kinds differ: dropped
        // Alternative 0 is a function task; its nested execution merges through this same push,
        // one call per nesting level.
        if (auto* function_task = std::get_if<0>(&into.value)) {
          return function_task->inner.push(std::get<0>(from.value).inner);
        }
        return std::get<1>(into.value).push(std::get<1>(from.value));
      }));
  // An absent or false later flag changes nothing, so the flag can only turn on.
  if (later.tasks_errors == true) tasks_errors = true;
  if (later.reasoning) {
    if (reasoning) {
      QUORUM_CHECK(reasoning->push(*later.reasoning));
    } else {
      // The first reasoning seen is copied whole; later ones merge into it.
      reasoning = later.reasoning;
    }
  }
  // The last present value wins; an absent later value keeps the earlier one.
  if (later.output) output = later.output;
  if (later.retry_token) retry_token = later.retry_token;
  if (later.error) error = later.error;
  // The status of push_optional, including an overflow failure, becomes the result.
  return agent::completions::response::usage::push_optional(usage, later.usage);
}

FunctionExecutionChunk FunctionExecutionChunk::clone() const { return *this; }

bool operator==(const FunctionExecutionChunk&, const FunctionExecutionChunk&) = default;

}  // namespace functions::executions::response::streaming::function_execution_chunk

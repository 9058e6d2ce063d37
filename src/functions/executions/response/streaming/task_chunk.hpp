// TaskChunk: one entry of a function execution chunk's tasks, a function
// task or a vector completion task, with no tag of its own.
//
// Read untagged: the entry is buffered once and read as a function task;
// when that fails for any reason, the same buffer is read as a vector
// completion task; when that fails too, the entry fails with "data did not
// match any variant of untagged enum TaskChunk" (the inner failures are
// dropped). The two kinds never both fit: the records they hold require
// different object tags. Including this header completes every chunk type
// of a function execution.
#pragma once

#include <cstdint>
#include <variant>

#include "lib/record/record.hpp"
#include "src/functions/executions/response/streaming/function_execution_chunk.hpp"
#include "src/functions/executions/response/streaming/function_execution_task_chunk.hpp"
#include "src/functions/executions/response/streaming/vector_completion_task_chunk.hpp"

namespace functions::executions::response::streaming::task_chunk {

struct TaskChunk {
  // ORDER task kind: the order of the reading tries and the random choice.
  std::variant<function_execution_task_chunk::FunctionExecutionTaskChunk,
               vector_completion_task_chunk::VectorCompletionTaskChunk>
      value;

  static constexpr auto union_form = record::untagged<2>("TaskChunk");
  static constexpr bool random_guard = true;

  uint64_t index() const {
    return std::visit([](const auto& task) { return task.index; }, value);
  }

  friend bool operator==(const TaskChunk&, const TaskChunk&) = default;
};

}  // namespace functions::executions::response::streaming::task_chunk

// Task: one entry of a final function execution's tasks, a function task or
// a vector completion task, read untagged as TaskChunk is ("data did not
// match any variant of untagged enum Task" when neither fits). Including
// this header completes every final type of a function execution.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/functions/executions/response/streaming/task_chunk.hpp"
#include "src/functions/executions/response/unary/function_execution.hpp"
#include "src/functions/executions/response/unary/function_execution_task.hpp"
#include "src/functions/executions/response/unary/vector_completion_task.hpp"

namespace functions::executions::response::unary::task {

// The order of tasks in the test form, compared member by member: the task
// path element by element (a prefix first), then swiss round, swiss pool
// index and split index (absent before present), then the task index. A
// vector completion task has none of the three optional numbers.
struct SnapshotSortKey {
  std::vector<uint64_t> task_path;
  std::optional<uint64_t> swiss_round;
  std::optional<uint64_t> swiss_pool_index;
  std::optional<uint64_t> split_index;
  uint64_t task_index = 0;

  friend auto operator<=>(const SnapshotSortKey&, const SnapshotSortKey&) = default;
};

struct Task {
  // ORDER task kind: as TaskChunk's.
  std::variant<function_execution_task::FunctionExecutionTask,
               vector_completion_task::VectorCompletionTask>
      value;

  static constexpr auto union_form = record::untagged<2>("Task");

  // Converts a chunk's task into the final task of the same kind.
  static Task from(streaming::task_chunk::TaskChunk&& chunk);

  SnapshotSortKey snapshot_sort_key() const;

  friend bool operator==(const Task&, const Task&) = default;
};

}  // namespace functions::executions::response::unary::task

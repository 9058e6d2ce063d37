/*
 * Converts streaming task chunks into final tasks of the same alternative, and derives the key
 * that orders tasks in test snapshots. Alternative 0 is a function task, whose inner execution
 * goes through FunctionExecution::from; alternative 1 is a vector completion task.
 */
#include "src/functions/executions/response/unary/task.hpp"

#include <utility>

namespace functions::executions::response::unary::task {

Task Task::from(streaming::task_chunk::TaskChunk&& chunk) {
  if (auto* f = std::get_if<0>(&chunk.value)) {
    return Task{function_execution_task::FunctionExecutionTask{
        f->index, f->task_index, std::move(f->task_path), f->swiss_pool_index, f->swiss_round,
        f->split_index, function_execution::FunctionExecution::from(std::move(f->inner))}};
  }
  // Reached only when alternative 0 did not match.
  auto& v = std::get<1>(chunk.value);
  return Task{vector_completion_task::VectorCompletionTask{
      v.index, v.task_index, std::move(v.task_path),
      vector::completions::response::unary::vector_completion::VectorCompletion::from(
          std::move(v.inner)),
      std::move(v.error)}};
}

SnapshotSortKey Task::snapshot_sort_key() const {
  if (const auto* f = std::get_if<0>(&value)) {
    // The key orders swiss_round before swiss_pool_index, unlike the task's own field order.
    return {f->task_path, f->swiss_round, f->swiss_pool_index, f->split_index, f->task_index};
  }
  const auto& v = std::get<1>(value);
  // With an equal task_path, the absent swiss_round sorts this task before any function task that
  // has a round.
  return {v.task_path, std::nullopt, std::nullopt, std::nullopt, v.task_index};
}

}  // namespace functions::executions::response::unary::task

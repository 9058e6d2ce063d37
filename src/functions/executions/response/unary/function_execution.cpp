/*
 * Builds the final function execution from a consumed streaming chunk, and puts it into a
 * canonical form for test comparison. `from` moves each field across and converts every task
 * through Task::from, which calls back into `from` for nested executions. normalize_for_tests
 * clears values that differ between runs, normalizes each task's inner record, then reorders the
 * tasks by their snapshot key.
 */
#include "src/functions/executions/response/unary/function_execution.hpp"

#include <algorithm>
#include <utility>

#include "src/functions/executions/response/unary/task.hpp"

namespace functions::executions::response::unary::function_execution {

FunctionExecution FunctionExecution::from(
    streaming::function_execution_chunk::FunctionExecutionChunk&& chunk) {
  FunctionExecution out;
  out.id = std::move(chunk.id);
  out.tasks.reserve(chunk.tasks.size());
  // Conversion keeps chunk order; nesting depth is whatever the chunk already holds.
  for (auto& task : chunk.tasks) out.tasks.push_back(task::Task::from(std::move(task)));
  out.tasks_errors = chunk.tasks_errors.value_or(false);
  if (chunk.reasoning) {
    out.reasoning = reasoning_summary::ReasoningSummary::from(std::move(*chunk.reasoning));
  }
  // An absent output becomes Output::missing() rather than staying empty.
  out.output = chunk.output ? std::move(*chunk.output) : output::Output::missing();
  out.error = std::move(chunk.error);
  out.retry_token = std::move(chunk.retry_token);
  out.created = chunk.created;
  out.function = std::move(chunk.function);
  out.profile = std::move(chunk.profile);
  // The cast relies on both kind enums listing scalar before vector.
  out.object = static_cast<object::Object>(chunk.object);
  if (chunk.usage) out.usage = std::move(*chunk.usage);
  return out;
}

void FunctionExecution::normalize_for_tests() {
  id.clear();
  created = 0;
  retry_token.reset();
  for (task::Task& t : tasks) {
    std::visit(
        [](auto& entry) {
          // The index comes from the path, e.g. task_path [2, 5] gives index 5.
          entry.index = entry.task_path.empty() ? 0 : entry.task_path.back();
          entry.inner.normalize_for_tests();
        },
        t.value);
  }
  // With zero or one task the order is already final.
  if (tasks.size() < 2) return;
  // Each key is computed once; the (key, position) pairs sort, equal keys by
  // position, and the tasks are then permuted into that order.
  std::vector<std::pair<task::SnapshotSortKey, size_t>> keys;
  keys.reserve(tasks.size());
  for (size_t i = 0; i < tasks.size(); ++i) keys.emplace_back(tasks[i].snapshot_sort_key(), i);
  std::sort(keys.begin(), keys.end());
  std::vector<task::Task> sorted;
  sorted.reserve(tasks.size());
  // Tasks are moved out by position; the moved-from vector is replaced whole on the next line.
  for (const auto& [key, position] : keys) sorted.push_back(std::move(tasks[position]));
  tasks = std::move(sorted);
}

bool operator==(const FunctionExecution&, const FunctionExecution&) = default;

}  // namespace functions::executions::response::unary::function_execution

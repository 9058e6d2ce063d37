// FunctionExecutionTask: a task entry of a final function execution that ran
// another function: index, task_index, task_path, the three optional numbers
// (left out when absent), then the final execution held flattened.
//
// A plain value; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/functions/executions/response/unary/function_execution.hpp"

namespace functions::executions::response::unary::function_execution_task {

struct FunctionExecutionTask {
  uint64_t index = 0;
  uint64_t task_index = 0;
  std::vector<uint64_t> task_path;
  std::optional<uint64_t> swiss_pool_index;
  std::optional<uint64_t> swiss_round;
  std::optional<uint64_t> split_index;
  function_execution::FunctionExecution inner;

  static constexpr std::string_view record_name = "FunctionExecutionTask";
  static constexpr auto fields =
      record::fields(record::field<&FunctionExecutionTask::index>("index"),
                     record::field<&FunctionExecutionTask::task_index>("task_index"),
                     record::field<&FunctionExecutionTask::task_path>("task_path"),
                     record::field<&FunctionExecutionTask::swiss_pool_index>("swiss_pool_index"),
                     record::field<&FunctionExecutionTask::swiss_round>("swiss_round"),
                     record::field<&FunctionExecutionTask::split_index>("split_index"),
                     record::field<&FunctionExecutionTask::inner>("inner").flatten());

  friend bool operator==(const FunctionExecutionTask&, const FunctionExecutionTask&) = default;
};

}  // namespace functions::executions::response::unary::function_execution_task

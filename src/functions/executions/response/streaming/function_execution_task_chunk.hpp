// FunctionExecutionTaskChunk: a task entry of a function execution chunk
// that ran another function: its own index, task_index, task_path and the
// three optional numbers the service gives, then that function's execution
// chunk held flattened (its keys stand among the entry's; "error" among them
// is the execution's).
//
// Written: own keys first (absent optional numbers left out), then the
// execution chunk's keys.
//
// A plain value; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/functions/executions/response/streaming/function_execution_chunk.hpp"

namespace functions::executions::response::streaming::function_execution_task_chunk {

struct FunctionExecutionTaskChunk {
  uint64_t index = 0;
  uint64_t task_index = 0;
  std::vector<uint64_t> task_path;
  std::optional<uint64_t> swiss_pool_index;
  std::optional<uint64_t> swiss_round;
  std::optional<uint64_t> split_index;
  function_execution_chunk::FunctionExecutionChunk inner;

  static constexpr std::string_view record_name = "FunctionExecutionTaskChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(
      record::field<&FunctionExecutionTaskChunk::index>("index"),
      record::field<&FunctionExecutionTaskChunk::task_index>("task_index"),
      record::field<&FunctionExecutionTaskChunk::task_path>("task_path"),
      record::field<&FunctionExecutionTaskChunk::swiss_pool_index>("swiss_pool_index"),
      record::field<&FunctionExecutionTaskChunk::swiss_round>("swiss_round"),
      record::field<&FunctionExecutionTaskChunk::split_index>("split_index"),
      record::field<&FunctionExecutionTaskChunk::inner>("inner").flatten());

  friend bool operator==(const FunctionExecutionTaskChunk&,
                         const FunctionExecutionTaskChunk&) = default;
};

}  // namespace functions::executions::response::streaming::function_execution_task_chunk

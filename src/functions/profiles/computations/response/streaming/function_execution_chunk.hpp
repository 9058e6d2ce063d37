// functions::profiles::computations::response::streaming::
// function_execution_chunk::FunctionExecutionChunk: one execution entry of a
// profile computation chunk: index, dataset, n and retry, then the function
// execution chunk it holds flattened (whose keys, "profile" and "object"
// among them, are the execution's own).
//
// Only `index` means anything here: merges match entries by it. A plain
// value; copies are deep.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/executions/response/streaming/task_chunk.hpp"

namespace functions::profiles::computations::response::streaming::function_execution_chunk {

struct FunctionExecutionChunk {
  uint64_t index = 0;
  uint64_t dataset = 0;
  uint64_t n = 0;
  uint64_t retry = 0;
  functions::executions::response::streaming::function_execution_chunk::FunctionExecutionChunk
      inner;

  static constexpr std::string_view record_name = "FunctionExecutionChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&FunctionExecutionChunk::index>("index"),
                     record::field<&FunctionExecutionChunk::dataset>("dataset"),
                     record::field<&FunctionExecutionChunk::n>("n"),
                     record::field<&FunctionExecutionChunk::retry>("retry"),
                     record::field<&FunctionExecutionChunk::inner>("inner").flatten());

  friend bool operator==(const FunctionExecutionChunk&, const FunctionExecutionChunk&) = default;
};

}  // namespace functions::profiles::computations::response::streaming::function_execution_chunk

// functions::profiles::computations::response::unary::function_execution::
// FunctionExecution: one execution entry of a final profile computation:
// index, dataset, n and retry, then the final function execution held
// flattened. A plain value; copies are deep.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/executions/response/unary/task.hpp"

namespace functions::profiles::computations::response::unary::function_execution {

struct FunctionExecution {
  uint64_t index = 0;
  uint64_t dataset = 0;
  uint64_t n = 0;
  uint64_t retry = 0;
  functions::executions::response::unary::function_execution::FunctionExecution inner;

  static constexpr std::string_view record_name = "FunctionExecution";
  static constexpr auto fields = record::fields(
      record::field<&FunctionExecution::index>("index"),
      record::field<&FunctionExecution::dataset>("dataset"),
      record::field<&FunctionExecution::n>("n"), record::field<&FunctionExecution::retry>("retry"),
      record::field<&FunctionExecution::inner>("inner").flatten());

  friend bool operator==(const FunctionExecution&, const FunctionExecution&) = default;
};

}  // namespace functions::profiles::computations::response::unary::function_execution

// VectorCompletionTask: a task entry of a final function execution that ran
// a vector completion: index, task_index, task_path, the final vector
// completion held flattened, then the task's own error, always written (null
// when absent).
//
// A plain value; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/error/response_error.hpp"
#include "src/vector/completions/response/unary/vector_completion.hpp"

namespace functions::executions::response::unary::vector_completion_task {

struct VectorCompletionTask {
  uint64_t index = 0;
  uint64_t task_index = 0;
  std::vector<uint64_t> task_path;
  vector::completions::response::unary::vector_completion::VectorCompletion inner;
  std::optional<error::response_error::ResponseError> error;

  static constexpr std::string_view record_name = "VectorCompletionTask";
  static constexpr auto fields =
      record::fields(record::field<&VectorCompletionTask::index>("index"),
                     record::field<&VectorCompletionTask::task_index>("task_index"),
                     record::field<&VectorCompletionTask::task_path>("task_path"),
                     record::field<&VectorCompletionTask::inner>("inner").flatten(),
                     record::field<&VectorCompletionTask::error>("error").write_null());

  friend bool operator==(const VectorCompletionTask&, const VectorCompletionTask&) = default;
};

}  // namespace functions::executions::response::unary::vector_completion_task

// VectorCompletionTaskChunk: a task entry of a function execution chunk that
// ran a vector completion: its own index, task_index and task_path, the
// vector completion chunk held flattened, then the task's own optional
// error (a vector completion has no "error" key, so the key is always the
// entry's).
//
// Written: own keys, the vector completion chunk's keys, then "error" when
// present.
//
// A plain value; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/error/response_error.hpp"
#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"

namespace functions::executions::response::streaming::vector_completion_task_chunk {

namespace merge = agent::completions::response::merge;

struct VectorCompletionTaskChunk {
  uint64_t index = 0;
  uint64_t task_index = 0;
  std::vector<uint64_t> task_path;
  vector::completions::response::streaming::vector_completion_chunk::VectorCompletionChunk inner;
  std::optional<error::response_error::ResponseError> error;

  static constexpr std::string_view record_name = "VectorCompletionTaskChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&VectorCompletionTaskChunk::index>("index"),
                     record::field<&VectorCompletionTaskChunk::task_index>("task_index"),
                     record::field<&VectorCompletionTaskChunk::task_path>("task_path"),
                     record::field<&VectorCompletionTaskChunk::inner>("inner").flatten(),
                     record::field<&VectorCompletionTaskChunk::error>("error"));

  // Merges the vector completion chunks; the later entry's error, when
  // present, replaces this one's. index, task_index and task_path stay.
  merge::Status push(const VectorCompletionTaskChunk& later);

  friend bool operator==(const VectorCompletionTaskChunk&,
                         const VectorCompletionTaskChunk&) = default;
};

}  // namespace functions::executions::response::streaming::vector_completion_task_chunk

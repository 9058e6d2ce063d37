// EvaluationChunk: one evaluation entry of a laboratory execution chunk: its
// index and agent_index, the agent completion chunk it holds flattened, then
// the evaluation's optional output value (left out when absent).
//
// A plain value; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"
#include "src/functions/expression/input_value.hpp"

namespace laboratories::executions::response::streaming::evaluation_chunk {

struct EvaluationChunk {
  uint64_t index = 0;
  uint64_t agent_index = 0;
  agent::completions::response::streaming::agent_completion_chunk::AgentCompletionChunk inner;
  std::optional<functions::expression::input_value::InputValue> output;

  static constexpr std::string_view record_name = "EvaluationChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&EvaluationChunk::index>("index"),
                     record::field<&EvaluationChunk::agent_index>("agent_index"),
                     record::field<&EvaluationChunk::inner>("inner").flatten(),
                     record::field<&EvaluationChunk::output>("output"));

  friend bool operator==(const EvaluationChunk&, const EvaluationChunk&) = default;
};

}  // namespace laboratories::executions::response::streaming::evaluation_chunk

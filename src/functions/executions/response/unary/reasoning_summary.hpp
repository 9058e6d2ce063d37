// ReasoningSummary: the reasoning summary of a final function execution, a
// final agent completion held flattened followed by the summary's own
// optional error, always written (null when absent). The written "error"
// key stands where the agent completion writes its own and holds the
// summary's error: the nested agent completion's error is never written.
//
// A plain value; copies are deep.
#pragma once

#include <optional>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/unary/agent_completion.hpp"
#include "src/error/response_error.hpp"
#include "src/functions/executions/response/streaming/reasoning_summary_chunk.hpp"

namespace functions::executions::response::unary::reasoning_summary {

struct ReasoningSummary {
  agent::completions::response::unary::agent_completion::AgentCompletion inner;
  std::optional<error::response_error::ResponseError> error;

  static constexpr std::string_view record_name = "ReasoningSummary";
  static constexpr auto fields =
      record::fields(record::field<&ReasoningSummary::inner>("inner").flatten(),
                     record::field<&ReasoningSummary::error>("error").write_null());

  // Converts the agent completion chunk; the summary's error is carried over.
  static ReasoningSummary from(streaming::reasoning_summary_chunk::ReasoningSummaryChunk&& chunk) {
    return {agent::completions::response::unary::agent_completion::AgentCompletion::from(
                std::move(chunk.inner)),
            std::move(chunk.error)};
  }

  friend bool operator==(const ReasoningSummary&, const ReasoningSummary&) = default;
};

}  // namespace functions::executions::response::unary::reasoning_summary

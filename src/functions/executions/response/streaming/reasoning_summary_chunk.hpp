// ReasoningSummaryChunk: the reasoning summary of a function execution chunk,
// an agent completion chunk held flattened followed by the summary's own
// optional error.
//
// The "error" key is always the summary's own: read, it never reaches the
// agent completion chunk; written after the agent completion chunk's keys,
// it takes the place of that chunk's own "error" key when both are written
// (a dict keeps the first position of a key), so the nested error survives
// in the written form only while the summary has none.
//
// A plain value; copies are deep.
#pragma once

#include <optional>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"
#include "src/error/response_error.hpp"

namespace functions::executions::response::streaming::reasoning_summary_chunk {

namespace merge = agent::completions::response::merge;

struct ReasoningSummaryChunk {
  agent::completions::response::streaming::agent_completion_chunk::AgentCompletionChunk inner;
  std::optional<error::response_error::ResponseError> error;

  static constexpr std::string_view record_name = "ReasoningSummaryChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&ReasoningSummaryChunk::inner>("inner").flatten(),
                     record::field<&ReasoningSummaryChunk::error>("error"));

  // Merges the agent completion chunks; the later summary's own error, when
  // present, replaces this one's.
  merge::Status push(const ReasoningSummaryChunk& later);

  ReasoningSummaryChunk clone() const { return *this; }

  friend bool operator==(const ReasoningSummaryChunk&, const ReasoningSummaryChunk&) = default;
};

}  // namespace functions::executions::response::streaming::reasoning_summary_chunk

#include "src/functions/executions/response/streaming/reasoning_summary_chunk.hpp"

namespace functions::executions::response::streaming::reasoning_summary_chunk {

merge::Status ReasoningSummaryChunk::push(const ReasoningSummaryChunk& later) {
  QUORUM_CHECK(inner.push(later.inner));
  if (later.error) error = later.error;
  return merge::ok();
}

rng::BuildResult<ReasoningSummaryChunk> ReasoningSummaryChunk::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<ReasoningSummaryChunk>(
      u, [&]() -> rng::BuildResult<ReasoningSummaryChunk> {
        ReasoningSummaryChunk out;
        QUORUM_TRY(out.inner, agent::completions::response::streaming::agent_completion_chunk::
                                  AgentCompletionChunk::random(u));
        QUORUM_TRY(out.error, u.optional(error::response_error::ResponseError::random));
        return out;
      });
}

}  // namespace functions::executions::response::streaming::reasoning_summary_chunk

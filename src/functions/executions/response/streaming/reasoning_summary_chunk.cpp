/*
 * Merges reasoning summary chunks: the agent completion chunks first, then the summary's own
 * error.
 */
#include "src/functions/executions/response/streaming/reasoning_summary_chunk.hpp"

namespace functions::executions::response::streaming::reasoning_summary_chunk {

merge::Status ReasoningSummaryChunk::push(const ReasoningSummaryChunk& later) {
  // A failed inner merge returns before the error is touched.
  QUORUM_CHECK(inner.push(later.inner));
  if (later.error) error = later.error;
  return merge::ok();
}

}  // namespace functions::executions::response::streaming::reasoning_summary_chunk

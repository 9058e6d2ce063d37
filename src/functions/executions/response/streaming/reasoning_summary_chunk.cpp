#include "src/functions/executions/response/streaming/reasoning_summary_chunk.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace functions::executions::response::streaming::reasoning_summary_chunk {

merge::Status ReasoningSummaryChunk::push(const ReasoningSummaryChunk& later) {
  QUORUM_CHECK(inner.push(later.inner));
  if (later.error) error = later.error;
  return merge::ok();
}

}  // namespace functions::executions::response::streaming::reasoning_summary_chunk

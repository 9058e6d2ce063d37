#include "src/functions/executions/response/streaming/reasoning_summary_chunk.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace functions::executions::response::streaming::reasoning_summary_chunk {

merge::Status ReasoningSummaryChunk::push(const ReasoningSummaryChunk& later) {
  QUORUM_CHECK(inner.push(later.inner));
  if (later.error) error = later.error;
  return merge::ok();
}

rng::BuildResult<ReasoningSummaryChunk> ReasoningSummaryChunk::random(rng::Unstructured& u) {
  return record::random_from_table<ReasoningSummaryChunk>(u);
}

}  // namespace functions::executions::response::streaming::reasoning_summary_chunk

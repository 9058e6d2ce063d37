/*
 * Folds one streamed vector completion chunk into an accumulated one, so a stream of chunks can be
 * reduced to a single chunk before the final record is built.
 */
#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"

namespace vector::completions::response::streaming::vector_completion_chunk {

merge::Status VectorCompletionChunk::push(const VectorCompletionChunk& later) {
  using Entry = agent_completion_chunk::AgentCompletionChunk;
  QUORUM_CHECK(merge::merge_by_index(
      completions, later.completions, [](const Entry& e) { return e.index; },
      [](Entry& existing, const Entry& incoming) { return existing.inner.push(incoming.inner); }));
  votes.insert(votes.end(), later.votes.begin(), later.votes.end());
  // Scores and weights are replaced rather than appended, so only the latest chunk's lists survive
  // the merge.
  scores = later.scores;
  weights = later.weights;
  return agent::completions::response::usage::push_optional(usage, later.usage);
}

}  // namespace vector::completions::response::streaming::vector_completion_chunk

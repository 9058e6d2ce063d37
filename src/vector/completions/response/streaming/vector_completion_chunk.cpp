#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"

#include "src/random_values.hpp"

namespace vector::completions::response::streaming::vector_completion_chunk {

merge::Status VectorCompletionChunk::push(const VectorCompletionChunk& later) {
  using Entry = agent_completion_chunk::AgentCompletionChunk;
  QUORUM_CHECK(merge::merge_by_index(
      completions, later.completions, [](const Entry& e) { return e.index; },
      [](Entry& existing, const Entry& incoming) { return existing.inner.push(incoming.inner); }));
  votes.insert(votes.end(), later.votes.begin(), later.votes.end());
  scores = later.scores;
  weights = later.weights;
  return agent::completions::response::usage::push_optional(usage, later.usage);
}

rng::BuildResult<VectorCompletionChunk> VectorCompletionChunk::random_fields(rng::Unstructured& u) {
  VectorCompletionChunk out;
  out.id = u.string();
  QUORUM_TRY(out.completions, u.list(agent_completion_chunk::AgentCompletionChunk::random));
  QUORUM_TRY(out.votes, u.list(vote::Vote::random));
  QUORUM_TRY(out.scores, random_values::random_decimal_vec(u));
  QUORUM_TRY(out.weights, random_values::random_decimal_vec(u));
  out.created = u.u32();
  out.swarm = u.string();
  out.object = static_cast<object::Object>(u.choose(1));
  QUORUM_TRY(out.usage, u.optional(agent::completions::response::usage::Usage::random));
  return out;
}

rng::BuildResult<VectorCompletionChunk> VectorCompletionChunk::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<VectorCompletionChunk>(u, [&] { return random_fields(u); });
}

}  // namespace vector::completions::response::streaming::vector_completion_chunk

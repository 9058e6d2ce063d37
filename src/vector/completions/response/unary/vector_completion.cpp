/*
 * Turns an accumulated streaming chunk into the final vector completion, and rewrites a final
 * completion into a canonical form so tests can compare results.
 */
#include "src/vector/completions/response/unary/vector_completion.hpp"

#include <algorithm>
#include <utility>

#include "src/agent/completions/response/test_form.hpp"

namespace vector::completions::response::unary::vector_completion {

VectorCompletion VectorCompletion::from(
    streaming::vector_completion_chunk::VectorCompletionChunk&& chunk) {
  using FinalAgentCompletion =
      agent::completions::response::unary::agent_completion::AgentCompletion;
  VectorCompletion out;
  out.id = std::move(chunk.id);
  out.completions.reserve(chunk.completions.size());
  for (auto& entry : chunk.completions) {
    // Entries are converted in their stored order, and each index is kept next to its converted
    // completion.
    out.completions.push_back({entry.index, FinalAgentCompletion::from(std::move(entry.inner))});
  }
  out.votes = std::move(chunk.votes);
  out.scores = std::move(chunk.scores);
  out.weights = std::move(chunk.weights);
  out.created = chunk.created;
  out.swarm = std::move(chunk.swarm);
  if (chunk.usage) out.usage = std::move(*chunk.usage);
  return out;
}

void VectorCompletion::normalize_for_tests() {
  id.clear();
  created = 0;
  for (auto& entry : completions) entry.inner.normalize_for_tests();
  // The sort is stable, so votes with equal flat_swarm_index keep the order in which chunk pushes
  // appended them.
  std::stable_sort(votes.begin(), votes.end(), [](const vote::Vote& a, const vote::Vote& b) {
    return a.flat_swarm_index < b.flat_swarm_index;
  });
  // This runs after every inner completion has been put in its test form, so the ordering compares
  // those normalized texts.
  agent::completions::response::test_form::order_by_compact_json(completions);
}

}  // namespace vector::completions::response::unary::vector_completion

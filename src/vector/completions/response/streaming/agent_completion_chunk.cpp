#include "src/vector/completions/response/streaming/agent_completion_chunk.hpp"

namespace vector::completions::response::streaming::agent_completion_chunk {

rng::BuildResult<AgentCompletionChunk> AgentCompletionChunk::random(rng::Unstructured& u) {
  AgentCompletionChunk out;
  out.index = u.u32();
  QUORUM_TRY(out.inner, agent::completions::response::streaming::agent_completion_chunk::
                            AgentCompletionChunk::random_fields(u));
  return out;
}

}  // namespace vector::completions::response::streaming::agent_completion_chunk

#include "src/laboratories/executions/response/streaming/builder_chunk.hpp"

namespace laboratories::executions::response::streaming::builder_chunk {

rng::BuildResult<BuilderChunk> BuilderChunk::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<BuilderChunk>(u, [&]() -> rng::BuildResult<BuilderChunk> {
    BuilderChunk out;
    out.index = u.u32();
    out.agent_index = u.u32();
    QUORUM_TRY(out.inner, agent::completions::response::streaming::agent_completion_chunk::
                              AgentCompletionChunk::random(u));
    return out;
  });
}

}  // namespace laboratories::executions::response::streaming::builder_chunk

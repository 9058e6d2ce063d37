#include "src/functions/inventions/response/streaming/agent_completion_chunk.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::response::streaming::agent_completion_chunk {

rng::BuildResult<AgentCompletionChunk> AgentCompletionChunk::random(rng::Unstructured& u) {
  return record::random_from_table<AgentCompletionChunk>(u);
}

}  // namespace functions::inventions::response::streaming::agent_completion_chunk

template struct record::Traits<
    functions::inventions::response::streaming::agent_completion_chunk::AgentCompletionChunk>;

#include "src/laboratories/executions/response/streaming/evaluation_chunk.hpp"

namespace laboratories::executions::response::streaming::evaluation_chunk {

rng::BuildResult<EvaluationChunk> EvaluationChunk::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<EvaluationChunk>(u, [&]() -> rng::BuildResult<EvaluationChunk> {
    EvaluationChunk out;
    out.index = u.u32();
    out.agent_index = u.u32();
    QUORUM_TRY(out.inner, agent::completions::response::streaming::agent_completion_chunk::
                              AgentCompletionChunk::random(u));
    QUORUM_TRY(out.output, u.optional(functions::expression::input_value::InputValue::random));
    return out;
  });
}

}  // namespace laboratories::executions::response::streaming::evaluation_chunk

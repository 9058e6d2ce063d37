#include "src/functions/executions/response/streaming/task_chunk.hpp"

namespace functions::executions::response::streaming {

namespace task_chunk {

rng::BuildResult<TaskChunk> TaskChunk::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<TaskChunk>(u, [&]() -> rng::BuildResult<TaskChunk> {
    TaskChunk out;
    if (u.choose(2) == 0) {
      QUORUM_TRY(out.value, function_execution_task_chunk::FunctionExecutionTaskChunk::random(u));
    } else {
      QUORUM_TRY(out.value, vector_completion_task_chunk::VectorCompletionTaskChunk::random(u));
    }
    return out;
  });
}

}  // namespace task_chunk

}  // namespace functions::executions::response::streaming

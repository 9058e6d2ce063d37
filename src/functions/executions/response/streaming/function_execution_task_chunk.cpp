#include "src/functions/executions/response/streaming/task_chunk.hpp"
#include "src/random_values.hpp"

namespace functions::executions::response::streaming {

namespace function_execution_task_chunk {

rng::BuildResult<FunctionExecutionTaskChunk> FunctionExecutionTaskChunk::random(
    rng::Unstructured& u) {
  return rng::with_recursion_guard<FunctionExecutionTaskChunk>(
      u, [&]() -> rng::BuildResult<FunctionExecutionTaskChunk> {
        FunctionExecutionTaskChunk out;
        out.index = u.u32();
        out.task_index = u.u32();
        QUORUM_TRY(out.task_path, random_values::random_u64_vec(u));
        QUORUM_TRY(out.swiss_pool_index, random_values::random_optional_u64(u));
        QUORUM_TRY(out.swiss_round, random_values::random_optional_u64(u));
        QUORUM_TRY(out.split_index, random_values::random_optional_u64(u));
        QUORUM_TRY(out.inner, function_execution_chunk::FunctionExecutionChunk::random(u));
        return out;
      });
}

}  // namespace function_execution_task_chunk

}  // namespace functions::executions::response::streaming

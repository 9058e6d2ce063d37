#include "src/functions/executions/response/streaming/vector_completion_task_chunk.hpp"

#include "src/random_values.hpp"

namespace functions::executions::response::streaming {

namespace vector_completion_task_chunk {

merge::Status VectorCompletionTaskChunk::push(const VectorCompletionTaskChunk& later) {
  QUORUM_CHECK(inner.push(later.inner));
  if (later.error) error = later.error;
  return merge::ok();
}

rng::BuildResult<VectorCompletionTaskChunk> VectorCompletionTaskChunk::random(
    rng::Unstructured& u) {
  return rng::with_recursion_guard<VectorCompletionTaskChunk>(
      u, [&]() -> rng::BuildResult<VectorCompletionTaskChunk> {
        VectorCompletionTaskChunk out;
        out.index = u.u32();
        out.task_index = u.u32();
        QUORUM_TRY(out.task_path, random_values::random_u64_vec(u));
        QUORUM_TRY(out.inner, vector::completions::response::streaming::vector_completion_chunk::
                                  VectorCompletionChunk::random(u));
        QUORUM_TRY(out.error, u.optional(error::response_error::ResponseError::random));
        return out;
      });
}

}  // namespace vector_completion_task_chunk

}  // namespace functions::executions::response::streaming

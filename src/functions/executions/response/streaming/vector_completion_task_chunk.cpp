/*
 * Merges vector completion task chunks: the inner chunk first, then the entry's own error.
 */
#include "src/functions/executions/response/streaming/vector_completion_task_chunk.hpp"

namespace functions::executions::response::streaming {

namespace vector_completion_task_chunk {

merge::Status VectorCompletionTaskChunk::push(const VectorCompletionTaskChunk& later) {
  QUORUM_CHECK(inner.push(later.inner));
  // An absent later error keeps the current one; a failed inner merge has already returned.
  if (later.error) error = later.error;
  return merge::ok();
}

}  // namespace vector_completion_task_chunk

}  // namespace functions::executions::response::streaming

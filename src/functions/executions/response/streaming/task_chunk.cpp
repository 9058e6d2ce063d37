#include "src/functions/executions/response/streaming/task_chunk.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace functions::executions::response::streaming {

namespace task_chunk {

rng::BuildResult<TaskChunk> TaskChunk::random(rng::Unstructured& u) {
  return record::random_from_table<TaskChunk>(u);
}

}  // namespace task_chunk

}  // namespace functions::executions::response::streaming

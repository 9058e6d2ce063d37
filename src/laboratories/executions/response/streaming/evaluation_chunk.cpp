#include "src/laboratories/executions/response/streaming/evaluation_chunk.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace laboratories::executions::response::streaming::evaluation_chunk {

rng::BuildResult<EvaluationChunk> EvaluationChunk::random(rng::Unstructured& u) {
  return record::random_from_table<EvaluationChunk>(u);
}

}  // namespace laboratories::executions::response::streaming::evaluation_chunk

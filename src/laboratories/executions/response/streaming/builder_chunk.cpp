#include "src/laboratories/executions/response/streaming/builder_chunk.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace laboratories::executions::response::streaming::builder_chunk {

rng::BuildResult<BuilderChunk> BuilderChunk::random(rng::Unstructured& u) {
  return record::random_from_table<BuilderChunk>(u);
}

}  // namespace laboratories::executions::response::streaming::builder_chunk

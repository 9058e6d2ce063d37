#include "src/functions/profiles/computations/response/streaming/function_execution_chunk.hpp"

#include "lib/record/random.hpp"

namespace functions::profiles::computations::response::streaming::function_execution_chunk {

rng::BuildResult<FunctionExecutionChunk> FunctionExecutionChunk::random(rng::Unstructured& u) {
  return record::random_from_table<FunctionExecutionChunk>(u);
}

}  // namespace functions::profiles::computations::response::streaming::function_execution_chunk

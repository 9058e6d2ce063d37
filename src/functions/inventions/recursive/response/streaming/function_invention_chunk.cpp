#include "src/functions/inventions/recursive/response/streaming/function_invention_chunk.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::recursive::response::streaming::function_invention_chunk {

rng::BuildResult<FunctionInventionChunk> FunctionInventionChunk::random(rng::Unstructured& u) {
  return record::random_from_table<FunctionInventionChunk>(u);
}

}  // namespace functions::inventions::recursive::response::streaming::function_invention_chunk

template struct record::Traits<functions::inventions::recursive::response::streaming::
                                   function_invention_chunk::FunctionInventionChunk>;

#include "src/functions/inventions/recursive/response/streaming/function_invention_chunk.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::recursive::response::streaming::function_invention_chunk {

}  // namespace functions::inventions::recursive::response::streaming::function_invention_chunk

#include "src/functions/profiles/computations/response/streaming/function_execution_chunk.hpp"

#include "lib/record/random.hpp"

namespace functions::profiles::computations::response::streaming::function_execution_chunk {

}  // namespace functions::profiles::computations::response::streaming::function_execution_chunk

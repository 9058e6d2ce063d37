#include "src/laboratories/executions/response/streaming/evaluation_chunk.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace laboratories::executions::response::streaming::evaluation_chunk {

}  // namespace laboratories::executions::response::streaming::evaluation_chunk

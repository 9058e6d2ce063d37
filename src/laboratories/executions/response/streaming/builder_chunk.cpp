#include "src/laboratories/executions/response/streaming/builder_chunk.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace laboratories::executions::response::streaming::builder_chunk {

}  // namespace laboratories::executions::response::streaming::builder_chunk

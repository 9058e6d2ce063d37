#include "src/functions/executions/response/streaming/task_chunk.hpp"

#include "lib/record/random.hpp"
#include "src/random_values.hpp"

namespace functions::executions::response::streaming {

namespace task_chunk {}  // namespace task_chunk

}  // namespace functions::executions::response::streaming

#include "lib/record/random.hpp"
#include "src/functions/executions/response/streaming/task_chunk.hpp"
#include "src/random_values.hpp"

namespace functions::executions::response::streaming {

namespace function_execution_task_chunk {}  // namespace function_execution_task_chunk

}  // namespace functions::executions::response::streaming

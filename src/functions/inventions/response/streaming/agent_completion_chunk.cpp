#include "src/functions/inventions/response/streaming/agent_completion_chunk.hpp"

#include "lib/record/random.hpp"

namespace functions::inventions::response::streaming::agent_completion_chunk {

}  // namespace functions::inventions::response::streaming::agent_completion_chunk

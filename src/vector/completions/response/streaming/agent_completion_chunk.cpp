#include "src/vector/completions/response/streaming/agent_completion_chunk.hpp"

#include "lib/record/random.hpp"

namespace vector::completions::response::streaming::agent_completion_chunk {

}  // namespace vector::completions::response::streaming::agent_completion_chunk

#include "src/agent/completions/response/tool_response.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::response::tool_response {

}  // namespace agent::completions::response::tool_response

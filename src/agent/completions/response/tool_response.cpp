#include "src/agent/completions/response/tool_response.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::response::tool_response {

rng::BuildResult<ToolResponse> ToolResponse::random(rng::Unstructured& u) {
  return record::random_from_table<ToolResponse>(u);
}

}  // namespace agent::completions::response::tool_response

template struct record::Traits<agent::completions::response::tool_response::ToolResponse>;

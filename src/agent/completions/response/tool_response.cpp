#include "src/agent/completions/response/tool_response.hpp"

namespace agent::completions::response::tool_response {

rng::BuildResult<ToolResponse> ToolResponse::random(rng::Unstructured& u) {
  ToolResponse out;
  out.role = static_cast<ToolRole>(u.choose(1));
  out.index = u.u32();
  QUORUM_TRY(out.message, message::tool_message::ToolMessage::random(u));
  return out;
}

}  // namespace agent::completions::response::tool_response

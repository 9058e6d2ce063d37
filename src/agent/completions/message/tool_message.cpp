#include "src/agent/completions/message/tool_message.hpp"

namespace agent::completions::message::tool_message {

rng::BuildResult<ToolMessage> ToolMessage::random(rng::Unstructured& u) {
  auto content = rich_content::RichContent::random(u);
  if (!content.ok()) return base::err(content.error());
  return ToolMessage{std::move(content).value(), u.string()};
}

}  // namespace agent::completions::message::tool_message

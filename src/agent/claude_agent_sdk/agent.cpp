#include "src/agent/claude_agent_sdk/agent.hpp"

#include "src/agent/completions/message/content_id.hpp"
#include "src/agent/content_fields.hpp"

namespace agent::claude_agent_sdk::agent {

void AgentBase::prepare() {
  if (thinking == true) thinking.reset();
  if (effort == effort::Effort::kMedium) effort.reset();
  if (system_prompt && system_prompt->empty()) system_prompt.reset();
  content_fields::prepare(prefix_content);
  content_fields::prepare(suffix_content);
  mcp::mcp_servers::prepare_field(mcp_servers);
}

Validation AgentBase::validate() const {
  if (model.empty()) return invalid("`model` string cannot be empty");
  QUORUM_CHECK(content_fields::validate("prefix_content", prefix_content));
  QUORUM_CHECK(content_fields::validate("suffix_content", suffix_content));
  if (mcp_servers) QUORUM_CHECK(mcp::mcp_servers::validate(*mcp_servers));
  return valid();
}

std::string AgentBase::id() const { return completions::message::content_id::of_json(*this); }

}  // namespace agent::claude_agent_sdk::agent

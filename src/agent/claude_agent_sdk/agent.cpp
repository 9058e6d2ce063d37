/*
 * Puts a claude_agent_sdk definition into canonical form, checks it against the shared SDK field
 * rules, and identifies it by the content identifier of its compact JSON.
 */
#include "src/agent/claude_agent_sdk/agent.hpp"

#include "src/agent/sdk_fields.hpp"
#include "src/content_id.hpp"

namespace agent::claude_agent_sdk::agent {

void AgentBase::prepare() {
  // After these resets, a stated value and an omitted one write, and identify, alike.
  if (thinking == true) thinking.reset();
  if (effort == effort::Effort::kMedium) effort.reset();
  if (system_prompt && system_prompt->empty()) system_prompt.reset();
  sdk_fields::prepare(prefix_content, suffix_content, mcp_servers);
}

Validation AgentBase::validate() const {
  return sdk_fields::validate(model, prefix_content, suffix_content, mcp_servers);
}

std::string AgentBase::id() const { return content_id::of_json(*this); }

}  // namespace agent::claude_agent_sdk::agent

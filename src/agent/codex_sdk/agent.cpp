/*
 * Puts a codex_sdk definition into canonical form, checks it against the shared SDK field rules,
 * and takes its id from its compact JSON.
 */
#include "src/agent/codex_sdk/agent.hpp"

#include "src/agent/sdk_fields.hpp"
#include "src/content_id.hpp"

namespace agent::codex_sdk::agent {

void AgentBase::prepare() {
  if (effort == effort::Effort::kMedium) effort.reset();
  // A stated false and an omitted value then write alike.
  if (web_search_enabled == false) web_search_enabled.reset();
  sdk_fields::prepare(prefix_content, suffix_content, mcp_servers);
}

Validation AgentBase::validate() const {
  return sdk_fields::validate(model, prefix_content, suffix_content, mcp_servers);
}

std::string AgentBase::id() const { return content_id::of_json(*this); }

}  // namespace agent::codex_sdk::agent

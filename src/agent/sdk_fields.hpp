// The fields and rules that the two SDK agent kinds (claude_agent_sdk and
// codex_sdk) share: `model`, `prefix_content` and `suffix_content` (rich
// content restricted to text and image parts) and `mcp_servers`.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/agent/mcp.hpp"
#include "src/agent/validation.hpp"

namespace agent::sdk_fields {

using completions::message::rich_content::RichContent;
using Servers = std::optional<std::vector<mcp::McpServer>>;

// Each content: empty becomes absent, other content is canonicalised and
// becomes absent when that empties it. The server list: its canonical form.
void prepare(std::optional<RichContent>& prefix_content, std::optional<RichContent>& suffix_content,
             Servers& mcp_servers);

// In order: "`model` string cannot be empty"; a prefix, then a suffix
// content with a part other than text or image ("`prefix_content`: " or
// "`suffix_content`: " and the content rule's message); a repeated server.
Validation validate(const std::string& model, const std::optional<RichContent>& prefix_content,
                    const std::optional<RichContent>& suffix_content, const Servers& mcp_servers);

}  // namespace agent::sdk_fields

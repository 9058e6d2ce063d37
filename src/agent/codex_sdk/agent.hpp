// agent::codex_sdk::agent: the definition of an agent run through the
// "codex_sdk" agent SDK (AgentBase) and its validated form (Agent).
//
// Form: a map with the eight fields below, in this order in every written
// form and in the identifier's input; `upstream` ("codex_sdk"), `model` and
// `output_mode` ("instruction") are required, the others optional (missing
// or null is absent). A list of exactly eight values is read by position.
// Unknown keys are ignored.
//
// Canonical form (prepare): effort "medium", web_search_enabled false, empty
// contents (also once canonicalised) and an empty server list are absent;
// the server list is sorted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/codex_sdk/effort.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/agent/identified_agent.hpp"
#include "src/agent/mcp.hpp"
#include "src/agent/validation.hpp"

namespace agent::codex_sdk::agent {

using completions::message::rich_content::RichContent;

struct AgentBase {
  record::Tag<"codex_sdk"> upstream;
  std::string model;
  record::Tag<"instruction"> output_mode;
  std::optional<effort::Effort> effort;
  std::optional<bool> web_search_enabled;
  std::optional<RichContent> prefix_content;
  std::optional<RichContent> suffix_content;
  std::optional<std::vector<mcp::McpServer>> mcp_servers;

  static constexpr std::string_view record_name = "AgentBase";
  static constexpr auto fields = record::fields(
      record::field<&AgentBase::upstream>("upstream"), record::field<&AgentBase::model>("model"),
      record::field<&AgentBase::output_mode>("output_mode"),
      record::field<&AgentBase::effort>("effort"),
      record::field<&AgentBase::web_search_enabled>("web_search_enabled"),
      record::field<&AgentBase::prefix_content>("prefix_content"),
      record::field<&AgentBase::suffix_content>("suffix_content"),
      record::field<&AgentBase::mcp_servers>("mcp_servers"));

  // The canonical form, in place; cannot fail.
  void prepare();
  // In order: an empty model; prefix_content, then suffix_content, holding a
  // part other than text or image; a repeated MCP server.
  Validation validate() const;
  // The content identifier of the definition's compact JSON. Requires: prepared.
  std::string id() const;

  friend bool operator==(const AgentBase&, const AgentBase&) = default;
};

// The validated agent: `id` then the prepared definition's keys, flat.
using Agent = IdentifiedAgent<AgentBase>;

}  // namespace agent::codex_sdk::agent

// agent::claude_agent_sdk::continuation::Continuation: the state from which a run of
// a claude_agent_sdk agent continues: {upstream "claude_agent_sdk", session_id (the session by
// which the run continues), mcp_sessions (text to text, in insertion order, never interpreted)}.
//
// Compact JSON writes the three keys always, in this order. Read from
// buffered content, from a map (all three keys required, a repeated key
// refused, other keys ignored; `upstream` must be "claude_agent_sdk") or from the list
// of the three values. A repeated key of mcp_sessions keeps its first
// position and takes the later value.
//
// A plain value owning its texts and map; copies are deep.
#pragma once

#include <string>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/claude_agent_sdk/upstream.hpp"

namespace agent::claude_agent_sdk::continuation {

struct Continuation {
  upstream::Upstream upstream = upstream::Upstream::kClaudeAgentSdk;
  std::string session_id;
  record::Map<std::string> mcp_sessions;

  static constexpr std::string_view record_name = "Continuation";
  static constexpr auto fields =
      record::fields(record::field<&Continuation::upstream>("upstream"),
                     record::field<&Continuation::session_id>("session_id"),
                     record::field<&Continuation::mcp_sessions>("mcp_sessions"));

  friend bool operator==(const Continuation&, const Continuation&) = default;
};

}  // namespace agent::claude_agent_sdk::continuation

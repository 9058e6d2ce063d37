// agent::openrouter::continuation::Continuation: the state from which a run of
// a openrouter agent continues: {upstream "openrouter", messages (the chat messages of the run so
// far), mcp_sessions (text to text, in insertion order, never interpreted)}.
//
// Compact JSON writes the three keys always, in this order. Read from
// buffered content, from a map (all three keys required, a repeated key
// refused, other keys ignored; `upstream` must be "openrouter") or from the list
// of the three values. A repeated key of mcp_sessions keeps its first
// position and takes the later value.
//
// A plain value owning its texts, messages and map; copies are deep.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/message.hpp"
#include "src/agent/openrouter/upstream.hpp"

namespace agent::openrouter::continuation {

struct Continuation {
  upstream::Upstream upstream = upstream::Upstream::kOpenrouter;
  std::vector<completions::message::Message> messages;
  record::Map<std::string> mcp_sessions;

  static constexpr std::string_view record_name = "Continuation";
  static constexpr auto fields =
      record::fields(record::field<&Continuation::upstream>("upstream"),
                     record::field<&Continuation::messages>("messages"),
                     record::field<&Continuation::mcp_sessions>("mcp_sessions"));

  friend bool operator==(const Continuation&, const Continuation&) = default;
};

}  // namespace agent::openrouter::continuation

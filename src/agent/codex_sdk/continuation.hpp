// agent::codex_sdk::continuation::Continuation: the state from which a run of
// a codex_sdk agent continues: {upstream "codex_sdk", thread_id (the thread by which the run
// continues), mcp_sessions (text to text, in insertion order, never interpreted)}.
//
// Compact JSON writes the three keys always, in this order. Read from
// buffered content, from a map (all three keys required, a repeated key
// refused, other keys ignored; `upstream` must be "codex_sdk") or from the list
// of the three values. A repeated key of mcp_sessions keeps its first
// position and takes the later value.
//
// A plain value owning its texts and map; copies are deep.
#pragma once

#include <string>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/codex_sdk/upstream.hpp"

namespace agent::codex_sdk::continuation {

struct Continuation {
  upstream::Upstream upstream = upstream::Upstream::kCodexSdk;
  std::string thread_id;
  record::Map<std::string> mcp_sessions;

  static constexpr std::string_view record_name = "Continuation";
  static constexpr auto fields =
      record::fields(record::field<&Continuation::upstream>("upstream"),
                     record::field<&Continuation::thread_id>("thread_id"),
                     record::field<&Continuation::mcp_sessions>("mcp_sessions"));

  friend bool operator==(const Continuation&, const Continuation&) = default;
};

}  // namespace agent::codex_sdk::continuation

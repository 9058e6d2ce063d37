// agent::kind_continuation::KindContinuation: the state from which a run of
// an agent of one kind continues: {upstream (the kind's text), the kind's own
// state under its own key (the chat messages of the run so far, a session or
// a thread by which the run continues), mcp_sessions (text to text, in
// insertion order, never interpreted)}. Each kind's row in kinds.hpp names
// its state and key.
//
// Compact JSON writes the three keys always, in this order. Read from
// buffered content, from a map (all three keys required, a repeated key
// refused, other keys ignored; `upstream` must be the kind's text) or from
// the list of the three values. A repeated key of mcp_sessions keeps its
// first position and takes the later value.
//
// A plain value owning its texts, state and map; copies are deep.
#pragma once

#include <string>
#include <string_view>

#include "lib/record/record.hpp"

namespace agent::kind_continuation {

// Upstream: the kind's record::Tag; State: what its run continues from,
// under the key StateKey.
template <class Upstream, class State, record::FixedText StateKey>
struct KindContinuation {
  Upstream upstream;
  State state{};
  record::Map<std::string> mcp_sessions;

  static constexpr std::string_view record_name = "Continuation";
  static constexpr auto fields =
      record::fields(record::field<&KindContinuation::upstream>("upstream"),
                     record::field<&KindContinuation::state>(StateKey.view()),
                     record::field<&KindContinuation::mcp_sessions>("mcp_sessions"));

  friend bool operator==(const KindContinuation&, const KindContinuation&) = default;
};

}  // namespace agent::kind_continuation

// agent::kinds: the agent kinds, listed once (Kinds below). The unions
// that hold one value per kind (the agent definitions of agent.hpp, the
// continuations of continuation.hpp) are made from this list, in its order:
// the order in which they try the kinds when reading.
//
// Adding a kind: its folder (its definition, a record whose first field is
// its `record::Tag<"name"> upstream`, with the definition's rules), one row
// here, and its name in agent::upstream::Upstream (checked below).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/claude_agent_sdk/agent.hpp"
#include "src/agent/codex_sdk/agent.hpp"
#include "src/agent/completions/message/message.hpp"
#include "src/agent/identified_agent.hpp"
#include "src/agent/kind_continuation.hpp"
#include "src/agent/mock/agent.hpp"
#include "src/agent/openrouter/agent.hpp"
#include "src/agent/upstream.hpp"

namespace agent::kinds {

// One kind: its definition (whose `upstream` tag names the kind), and what
// its continuation carries (State) under which key.
template <class Definition, class State, record::FixedText StateKey>
struct Kind {
  using Upstream = decltype(Definition::upstream);
  static_assert(record::kIsTag<Upstream>, "a kind's definition names it by its upstream tag");
  static constexpr std::string_view name = Upstream::text;

  using AgentBase = Definition;
  using Agent = IdentifiedAgent<Definition>;
  using Continuation = kind_continuation::KindContinuation<Upstream, State, StateKey>;
};

template <class... K>
struct List {
  static constexpr size_t kCount = sizeof...(K);
  static constexpr std::array<std::string_view, kCount> names = {K::name...};
  // One alternative per kind, in the list's order: Of<Kind>.
  template <template <class> class Of>
  using Each = std::variant<Of<K>...>;
};

using Messages = std::vector<completions::message::Message>;

// The kinds, in the order the unions try them.
using Kinds = List<Kind<openrouter::agent::AgentBase, Messages, "messages">,
                   Kind<claude_agent_sdk::agent::AgentBase, std::string, "session_id">,
                   Kind<codex_sdk::agent::AgentBase, std::string, "thread_id">,
                   Kind<mock::agent::AgentBase, Messages, "messages">>;

template <class K>
using AgentBaseOf = typename K::AgentBase;
template <class K>
using AgentOf = typename K::Agent;
template <class K>
using ContinuationOf = typename K::Continuation;

// The upstream an agent completion names is "unknown" or one of the kinds.
static_assert(
    [] {
      constexpr auto& upstreams = record::EnumNames<upstream::Upstream>::names;
      if (upstreams.size() != Kinds::kCount + 1 || upstreams[0] != "unknown") return false;
      for (size_t i = 0; i < Kinds::kCount; ++i) {
        if (upstreams[i + 1] != Kinds::names[i]) return false;
      }
      return true;
    }(),
    "agent::upstream::Upstream names \"unknown\", then the kinds in their order");

}  // namespace agent::kinds

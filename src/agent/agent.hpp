// agent::agent: the agent envelope, the layer of agent definitions that does
// not depend on the upstream kind.
//
// Supplied forms (read with buffered content's rules; unknown keys ignored
// at every level, an input `id`, `fallbacks` or `count` among them; an
// integer beyond 64 bits anywhere in a definition matches no form):
//  - InlineAgentBase: one kind's definition, untagged, tried in the order
//    of the kinds (kinds.hpp). Each kind requires its own `upstream` text,
//    so at most one can read a given map, and only the kind the value under
//    `upstream` names is tried.
//  - RemoteAgentBase: the stored form, `description` (a text) beside a
//    flattened InlineAgentBase.
//  - AgentBase: RemoteAgentBase first, then a bare InlineAgentBase. A
//    `description` that is not a text fails the stored form, and the map
//    then reads as the bare form without it.
// Validated forms (written only): InlineAgent (`id`, then the kind's keys),
// RemoteAgent (`description`, then as InlineAgent) and Agent (one of the two).
//
// An agent's `id` is the content identifier of its canonical definition
// alone: descriptions, fallbacks and counts never enter it. A description
// passes through unchanged.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "lib/base/result.hpp"
#include "lib/record/record.hpp"
#include "src/agent/kinds.hpp"

namespace agent::agent {

template <class T>
using Converted = base::Result<T, std::string>;

struct InlineAgent {
  kinds::Kinds::Each<kinds::AgentOf> value;
  static constexpr auto union_form =
      record::untagged<kinds::Kinds::kCount>("InlineAgent").discriminated_by("upstream");

  const std::string &id() const;

  friend bool operator==(const InlineAgent &, const InlineAgent &) = default;
};

struct InlineAgentBase {
  kinds::Kinds::Each<kinds::AgentBaseOf> value;
  static constexpr auto union_form = record::untagged<kinds::Kinds::kCount>("InlineAgentBase")
                                         .discriminated_by("upstream")
                                         .wide_ints_unmatched();

  // The kind's prepare, validate (its message ends the conversion), id, and
  // the kind's validated agent.
  Converted<InlineAgent> convert() &&;
  // As convert(), made in `out`; on failure `out` is left partly made.
  Converted<base::Unit> convert_into(InlineAgent &out) &&;

  friend bool operator==(const InlineAgentBase &, const InlineAgentBase &) = default;
};

}  // namespace agent::agent

namespace agent::agent {

struct RemoteAgentBase {
  std::string description;
  InlineAgentBase agent;

  static constexpr std::string_view record_name = "RemoteAgentBase";
  static constexpr auto fields =
      record::fields(record::field<&RemoteAgentBase::description>("description"),
                     record::field<&RemoteAgentBase::agent>("agent").flatten());

  friend bool operator==(const RemoteAgentBase &, const RemoteAgentBase &) = default;
};

struct RemoteAgent {
  std::string description;
  InlineAgent agent;

  static constexpr std::string_view record_name = "RemoteAgent";
  static constexpr auto fields =
      record::fields(record::field<&RemoteAgent::description>("description"),
                     record::field<&RemoteAgent::agent>("agent").flatten());

  friend bool operator==(const RemoteAgent &, const RemoteAgent &) = default;
};

struct Agent {
  std::variant<RemoteAgent, InlineAgent> value;
  static constexpr auto union_form = record::untagged<2>("Agent");

  friend bool operator==(const Agent &, const Agent &) = default;
};

struct AgentBase {
  std::variant<RemoteAgentBase, InlineAgentBase> value;
  static constexpr auto union_form = record::untagged<2>("AgentBase").wide_ints_unmatched();

  // Converts the definition; the stored form keeps its description. The
  // kind's message is returned unchanged on failure.
  Converted<Agent> convert() &&;

  friend bool operator==(const AgentBase &, const AgentBase &) = default;
};

}  // namespace agent::agent

// agent::agent, the forms of swarm members: an agent with fallback agents,
// the stored form of one, a reference to a stored agent, and a member with
// its count. validate_agent uses none of them.
//
// Supplied forms (read from buffered content, except RemoteAgentBaseWith-
// Fallbacks, the value type of the stored-agent map, read from Python):
//  - InlineAgentBaseWithFallbacks: a flattened InlineAgentBase (the primary)
//    beside `fallbacks`, a list of bare InlineAgentBase (missing or null:
//    absent). A fallback's own `description`, `fallbacks` or `count` keys
//    are ignored.
//  - RemoteAgentBaseWithFallbacks: `description` (a text, required) beside a
//    flattened InlineAgentBaseWithFallbacks.
//  - InlineAgentBaseWithFallbacksOrRemote: untagged, an inline agent with
//    fallbacks first, then a remote::RemotePath (whose `fallbacks`, if given,
//    play no part).
//  - InlineAgentBaseWithFallbacksOrRemoteWithCount: `count` (unsigned 64-bit,
//    1 when missing, 0 accepted) beside a flattened member.
// Validated forms (written only):
//  - InlineAgentWithFallbacks: the primary's `id` and keys, then `fallbacks`
//    when present: absent or at least one agent, in the order supplied.
//  - RemoteAgentWithFallbacks: `description` first.
//  - AgentWithFallbacksWithCount: `count` first, then one of the two.
//
// The full identifier of an agent with fallbacks is the primary's id
// followed by each fallback's id, with nothing between them: 22 characters
// per agent, and the order of fallbacks matters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/agent.hpp"
#include "src/remote/remote_path.hpp"

namespace agent::agent {

struct InlineAgentWithFallbacks {
  InlineAgent agent;
  std::optional<std::vector<InlineAgent>> fallbacks;

  static constexpr std::string_view record_name = "InlineAgentWithFallbacks";
  static constexpr auto fields =
      record::fields(record::field<&InlineAgentWithFallbacks::agent>("agent").flatten(),
                     record::field<&InlineAgentWithFallbacks::fallbacks>("fallbacks"));

  std::string full_id() const;

  friend bool operator==(const InlineAgentWithFallbacks &,
                         const InlineAgentWithFallbacks &) = default;
};

struct RemoteAgentWithFallbacks {
  std::string description;
  InlineAgentWithFallbacks agent;

  static constexpr std::string_view record_name = "RemoteAgentWithFallbacks";
  static constexpr auto fields =
      record::fields(record::field<&RemoteAgentWithFallbacks::description>("description"),
                     record::field<&RemoteAgentWithFallbacks::agent>("agent").flatten());

  friend bool operator==(const RemoteAgentWithFallbacks &,
                         const RemoteAgentWithFallbacks &) = default;
};

struct AgentWithFallbacks {
  std::variant<RemoteAgentWithFallbacks, InlineAgentWithFallbacks> value;
  static constexpr auto union_form = record::untagged<2>("AgentWithFallbacks");

  // The agent with its fallbacks, without a description.
  const InlineAgentWithFallbacks &inline_agent() const;

  friend bool operator==(const AgentWithFallbacks &, const AgentWithFallbacks &) = default;
};

struct AgentWithFallbacksWithCount {
  uint64_t count = 0;
  AgentWithFallbacks agent;

  static constexpr std::string_view record_name = "AgentWithFallbacksWithCount";
  static constexpr auto fields =
      record::fields(record::field<&AgentWithFallbacksWithCount::count>("count"),
                     record::field<&AgentWithFallbacksWithCount::agent>("agent").flatten());

  friend bool operator==(const AgentWithFallbacksWithCount &,
                         const AgentWithFallbacksWithCount &) = default;
};

struct InlineAgentBaseWithFallbacks {
  InlineAgentBase agent;
  std::optional<std::vector<InlineAgentBase>> fallbacks;

  static constexpr std::string_view record_name = "InlineAgentBaseWithFallbacks";
  static constexpr auto fields =
      record::fields(record::field<&InlineAgentBaseWithFallbacks::agent>("agent").flatten(),
                     record::field<&InlineAgentBaseWithFallbacks::fallbacks>("fallbacks"));

  // Converts the primary, then each fallback in order; the first failure's
  // text is returned unchanged (it does not say which agent failed). An
  // empty fallback list becomes absent. Compares no identifiers.
  Converted<InlineAgentWithFallbacks> convert() &&;
  // As convert(), made in `out`; on failure `out` is left partly made.
  Converted<base::Unit> convert_into(InlineAgentWithFallbacks &out) &&;

  friend bool operator==(const InlineAgentBaseWithFallbacks &,
                         const InlineAgentBaseWithFallbacks &) = default;
};

struct RemoteAgentBaseWithFallbacks {
  std::string description;
  InlineAgentBaseWithFallbacks agent;

  static constexpr std::string_view record_name = "RemoteAgentBaseWithFallbacks";
  static constexpr auto fields =
      record::fields(record::field<&RemoteAgentBaseWithFallbacks::description>("description"),
                     record::field<&RemoteAgentBaseWithFallbacks::agent>("agent").flatten());

  // Converts the agent with its fallbacks and keeps the description.
  Converted<RemoteAgentWithFallbacks> convert() &&;

  friend bool operator==(const RemoteAgentBaseWithFallbacks &,
                         const RemoteAgentBaseWithFallbacks &) = default;
};

struct InlineAgentBaseWithFallbacksOrRemote {
  std::variant<InlineAgentBaseWithFallbacks, remote::RemotePath> value;
  static constexpr auto union_form =
      record::untagged<2>("InlineAgentBaseWithFallbacksOrRemote").wide_ints_unmatched();

  friend bool operator==(const InlineAgentBaseWithFallbacksOrRemote &,
                         const InlineAgentBaseWithFallbacksOrRemote &) = default;
};

struct InlineAgentBaseWithFallbacksOrRemoteWithCount {
  uint64_t count = 1;
  InlineAgentBaseWithFallbacksOrRemote agent;

  static constexpr std::string_view record_name = "InlineAgentBaseWithFallbacksOrRemoteWithCount";
  static constexpr auto fields = record::fields(
      record::field<&InlineAgentBaseWithFallbacksOrRemoteWithCount::count>("count").with_default(),
      record::field<&InlineAgentBaseWithFallbacksOrRemoteWithCount::agent>("agent").flatten());

  friend bool operator==(const InlineAgentBaseWithFallbacksOrRemoteWithCount &,
                         const InlineAgentBaseWithFallbacksOrRemoteWithCount &) = default;
};

}  // namespace agent::agent

// swarm::swarm: swarm definitions, a weighted multiset of agents named by a
// swarm identifier.
//
// Supplied forms (read with buffered content's rules; unknown keys ignored;
// an integer beyond 64 bits anywhere in a definition matches no form):
//  - InlineSwarmBase: {"agents": list of members (required), "weights":
//    weights::Weights (null or missing: absent)}, or the list [agents,
//    weights]. Also the inline swarm of a function profile.
//  - RemoteSwarmBase: `description` (a text) beside the two fields.
//  - SwarmBase: RemoteSwarmBase first, then a bare InlineSwarmBase.
// Validated forms (written only, every key always present):
//  - InlineSwarm: {"id", "agents", "weights"}: one merged member per
//    distinct full agent identifier, in ascending byte order of those
//    identifiers, and the weights always as entries, one per member.
//  - RemoteSwarm: `description` first; Swarm: one of the two.
//
// RemoteAgents, the stored agents that references resolve to: the key text of
// a stored agent's locator (remote::RemotePath::key) to its stored
// definition. Only looked up by whole key; its order plays no part.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/base/result.hpp"
#include "lib/record/record.hpp"
#include "src/agent/agent_with_fallbacks.hpp"
#include "src/weights/weights.hpp"

namespace swarm::swarm {

template <class T>
using Converted = base::Result<T, std::string>;

using RemoteAgents = record::Map<agent::agent::RemoteAgentBaseWithFallbacks>;

// Reads the stored agents: a mapping with text keys, each value a stored
// agent definition.
record::Result<RemoteAgents> read_remote_agents(record::Source& source);

struct InlineSwarm {
  std::string id;
  std::vector<agent::agent::AgentWithFallbacksWithCount> agents;
  weights::Weights weights;

  static constexpr std::string_view record_name = "InlineSwarm";
  static constexpr auto fields = record::fields(record::field<&InlineSwarm::id>("id"),
                                                record::field<&InlineSwarm::agents>("agents"),
                                                record::field<&InlineSwarm::weights>("weights"));

  friend bool operator==(const InlineSwarm&, const InlineSwarm&) = default;
};

struct RemoteSwarm {
  std::string description;
  InlineSwarm swarm;

  static constexpr std::string_view record_name = "RemoteSwarm";
  static constexpr auto fields =
      record::fields(record::field<&RemoteSwarm::description>("description"),
                     record::field<&RemoteSwarm::swarm>("swarm").flatten());

  friend bool operator==(const RemoteSwarm&, const RemoteSwarm&) = default;
};

struct Swarm {
  std::variant<RemoteSwarm, InlineSwarm> value;
  static constexpr auto union_form = record::untagged<2>("Swarm");

  friend bool operator==(const Swarm&, const Swarm&) = default;
};

struct InlineSwarmBase {
  std::vector<agent::agent::InlineAgentBaseWithFallbacksOrRemoteWithCount> agents;
  std::optional<weights::Weights> weights;

  static constexpr std::string_view record_name = "InlineSwarmBase";
  static constexpr auto fields =
      record::fields(record::field<&InlineSwarmBase::agents>("agents"),
                     record::field<&InlineSwarmBase::weights>("weights"));

  // Checks the weights (count, range 0..1, one above 0), resolves and
  // converts every member of non-zero count (references through
  // `remote_agents`, which may be null), checks fallback identifiers, merges
  // members by full identifier (counts summed, weights count-weighted),
  // bounds the total count to 1..128, sorts and identifies. The first broken
  // rule's text ends the conversion. Counts are summed without wrapping.
  Converted<InlineSwarm> convert(const RemoteAgents* remote_agents) &&;

  friend bool operator==(const InlineSwarmBase&, const InlineSwarmBase&) = default;
};

struct RemoteSwarmBase {
  std::string description;
  InlineSwarmBase swarm;

  static constexpr std::string_view record_name = "RemoteSwarmBase";
  static constexpr auto fields =
      record::fields(record::field<&RemoteSwarmBase::description>("description"),
                     record::field<&RemoteSwarmBase::swarm>("swarm").flatten());

  friend bool operator==(const RemoteSwarmBase&, const RemoteSwarmBase&) = default;
};

struct SwarmBase {
  std::variant<RemoteSwarmBase, InlineSwarmBase> value;
  static constexpr auto union_form = record::untagged<2>("SwarmBase").wide_ints_unmatched();

  // Reads the described form, then the bare one, from the whole value.
  static record::Result<SwarmBase> deserialize(record::Source& source);

  // Converts the inner swarm; the described form keeps its description.
  Converted<Swarm> convert(const RemoteAgents* remote_agents) &&;

  friend bool operator==(const SwarmBase&, const SwarmBase&) = default;
};

// The swarm identifier of merged members given as (full identifier, count)
// in ascending byte order of full identifiers: the content identifier of
// each full identifier's bytes followed by its count as 8 little-endian bytes.
std::string swarm_id(const std::vector<std::pair<std::string_view, uint64_t>>& members);

}  // namespace swarm::swarm

#include "src/swarm/swarm.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>

#include "lib/base/fault.hpp"
#include "src/agent/first_repeated.hpp"
#include "src/content_id.hpp"

namespace swarm::swarm {
namespace {

using agent::agent::AgentWithFallbacks;
using agent::agent::AgentWithFallbacksWithCount;
using agent::agent::InlineAgentBaseWithFallbacks;
using agent::agent::InlineAgentWithFallbacks;
using agent::agent::RemoteAgentBaseWithFallbacks;
using decimal::Decimal;

constexpr uint64_t kMaxTotal = 128;

// Counts are summed exactly: a sum beyond 2^64 - 1 stays at 2^64 - 1, which
// is already past kMaxTotal, so the total rule refuses it rather than a
// wrapped-around sum slipping through.
uint64_t add_count(uint64_t a, uint64_t b) {
  uint64_t sum;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

// A converted member with the rules on its identifiers passed.
struct Resolved {
  AgentWithFallbacks agent;
  std::string full_id;
};

// The fallback identifier rules, then the full identifier.
Converted<std::string> checked_full_id(const InlineAgentWithFallbacks& inner) {
  if (inner.fallbacks) {
    const std::string& primary = inner.agent.id();
    for (const auto& fallback : *inner.fallbacks) {
      if (fallback.id() == primary) {
        return base::err("Agent cannot have identical primary and fallback IDs: " + primary);
      }
    }
    std::vector<std::string_view> ids;
    ids.reserve(inner.fallbacks->size());
    for (const auto& fallback : *inner.fallbacks) ids.push_back(fallback.id());
    if (const std::string_view* repeated = agent::first_repeated(ids)) {
      return base::err("Agent cannot have duplicate fallback IDs: " + std::string(*repeated));
    }
  }
  return inner.full_id();
}

Converted<Resolved> finish(AgentWithFallbacks converted) {
  QUORUM_TRY(std::string full_id, checked_full_id(converted.inline_agent()));
  return Resolved{std::move(converted), std::move(full_id)};
}

// Looks references up in the stored agents. Converting a stored definition
// gives the same result every time, so each key is converted once and
// later references to it reuse the result: a stored agent referenced by
// many members costs one conversion, not one per member.
class References {
 public:
  explicit References(const RemoteAgents* stored) : stored_(stored) {}

  // The resolved stored agent, valid while this object lives, or the text
  // of the first broken rule.
  Converted<const Resolved*> resolve(const remote::RemotePath& path) {
    std::string key = path.key();
    if (!stored_) {
      return base::err("remote agent reference '" + key + "' but no agents hashmap provided");
    }
    if (auto cached = cache_.find(key); cached != cache_.end()) return view(cached->second);
    const RemoteAgentBaseWithFallbacks* definition = find(key);
    if (!definition) return base::err("remote agent '" + key + "' not found in agents hashmap");
    Converted<Resolved> resolved = [&]() -> Converted<Resolved> {
      QUORUM_TRY(auto converted, RemoteAgentBaseWithFallbacks(*definition).convert());
      return finish(AgentWithFallbacks{std::move(converted)});
    }();
    auto [at, inserted] = cache_.emplace(std::move(key), std::move(resolved));
    return view(at->second);
  }

 private:
  static Converted<const Resolved*> view(const Converted<Resolved>& r) {
    if (!r.ok()) return base::err(r.error());
    return &r.value();
  }

  const RemoteAgentBaseWithFallbacks* find(std::string_view key) {
    if (index_.empty() && !stored_->entries.empty()) {
      index_.reserve(stored_->entries.size());
      for (const auto& [k, v] : stored_->entries) index_.emplace(k, &v);
    }
    auto at = index_.find(key);
    return at == index_.end() ? nullptr : at->second;
  }

  const RemoteAgents* stored_;
  std::unordered_map<std::string_view, const RemoteAgentBaseWithFallbacks*> index_;
  std::unordered_map<std::string, Converted<Resolved>> cache_;
};

// One merged member: the record of the first member with this full
// identifier (its count kept equal to `count`), and the running sums.
struct Entry {
  std::string full_id;
  AgentWithFallbacksWithCount record;
  Decimal weighted;
  bool invert;
};

Converted<std::vector<std::pair<Decimal, bool>>> weight_pairs(
    const std::optional<weights::Weights>& weights, size_t n) {
  if (!weights) return std::vector<std::pair<Decimal, bool>>(n, {Decimal::from_u64(1), false});
  std::vector<std::pair<Decimal, bool>> pairs = weights->to_weights_and_invert();
  if (pairs.size() != n) {
    return base::err("weights length (" + std::to_string(pairs.size()) +
                     ") does not match agents length (" + std::to_string(n) + ")");
  }
  return pairs;
}

}  // namespace

std::string swarm_id(const std::vector<std::pair<std::string_view, uint64_t>>& members) {
  std::string bytes;
  size_t size = 0;
  for (const auto& [full_id, count] : members) size += full_id.size() + 8;
  bytes.reserve(size);
  for (const auto& [full_id, count] : members) {
    bytes += full_id;
    for (int shift = 0; shift < 64; shift += 8) bytes += static_cast<char>((count >> shift) & 0xff);
  }
  return content_id::of_bytes(bytes);
}

Converted<InlineSwarm> InlineSwarmBase::convert(const RemoteAgents* remote_agents) && {
  const size_t n = agents.size();
  QUORUM_TRY(auto pairs, weight_pairs(weights, n));

  const Decimal zero, one = Decimal::from_u64(1);
  for (size_t i = 0; i < n; ++i) {
    const Decimal& w = pairs[i].first;
    if (w < zero || w > one) {
      return base::err("weight at index " + std::to_string(i) + " must be between 0 and 1, got " +
                       w.to_string());
    }
  }
  if (std::none_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first > zero; })) {
    return base::err(std::string("weights must have at least one positive value"));
  }

  References references(remote_agents);
  std::vector<Entry> entries;
  entries.reserve(n);
  std::unordered_map<std::string, size_t> entry_of;
  uint64_t total = 0;
  for (size_t i = 0; i < n; ++i) {
    auto& member = agents[i];
    const uint64_t count = member.count;
    if (count == 0) continue;
    const auto& [weight, invert] = pairs[i];

    // Resolution, conversion and the identifier rules. A reference's result
    // lives in `references`; an inline member is converted straight into a
    // new last entry, which is dropped again when its agent merges into an
    // earlier one.
    const Resolved* resolved = nullptr;
    std::string own_id;
    if (auto* path = std::get_if<remote::RemotePath>(&member.agent.value)) {
      QUORUM_TRY(resolved, references.resolve(*path));
    } else {
      auto& definition = std::get<InlineAgentBaseWithFallbacks>(member.agent.value);
      auto& converted =
          entries.emplace_back().record.agent.value.emplace<InlineAgentWithFallbacks>();
      QUORUM_CHECK(std::move(definition).convert_into(converted));
      QUORUM_TRY(own_id, checked_full_id(converted));
    }
    const std::string& full_id = resolved ? resolved->full_id : own_id;

    // |weight| <= 1 and count < 2^64 keep the product far inside the
    // decimal range.
    auto weighted = weight.mul(Decimal::from_u64(count));
    if (!weighted.ok()) QUORUM_FAULT("swarm: weight times count left the decimal range");

    if (auto at = entry_of.find(full_id); at != entry_of.end()) {
      if (!resolved) entries.pop_back();
      Entry& entry = entries[at->second];
      if (entry.invert != invert) {
        return base::err("conflicting invert flags for merged agent with full_id: " + full_id);
      }
      // A sum beyond the decimal range needs counts far past kMaxTotal, which
      // the total rule refuses below; the sum is then never used.
      auto sum = entry.weighted.add(weighted.value());
      if (sum.ok()) entry.weighted = sum.value();
      entry.record.count = add_count(entry.record.count, count);
    } else {
      if (resolved) entries.emplace_back().record.agent = resolved->agent;
      entry_of.emplace(full_id, entries.size() - 1);
      Entry& entry = entries.back();
      entry.full_id = resolved ? resolved->full_id : std::move(own_id);
      entry.record.count = count;
      entry.weighted = weighted.value();
      entry.invert = invert;
    }
    total = add_count(total, count);
  }
  if (total < 1 || total > kMaxTotal) {
    return base::err(std::string("`swarm.agents` must contain between 1 and 128 total LLMs"));
  }

  // The order of the merged members, by full identifier; each member is
  // then moved once, into place, rather than shuffled by the sort.
  std::vector<size_t> order(entries.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return entries[a].full_id < entries[b].full_id; });

  InlineSwarm out;
  std::vector<std::pair<std::string_view, uint64_t>> identified;
  identified.reserve(entries.size());
  for (size_t i : order) identified.emplace_back(entries[i].full_id, entries[i].record.count);
  out.id = swarm_id(identified);

  std::vector<weights::WeightsEntry> weight_entries;
  weight_entries.reserve(entries.size());
  out.agents.reserve(entries.size());
  for (size_t i : order) {
    Entry& e = entries[i];
    // Every count lies in 1..kMaxTotal here, so the division cannot fail.
    auto mean = e.weighted.div(Decimal::from_u64(e.record.count));
    if (!mean.ok()) QUORUM_FAULT("swarm: weighted mean failed");
    weight_entries.push_back(
        weights::WeightsEntry{mean.value(), e.invert ? std::optional<bool>(true) : std::nullopt});
    out.agents.push_back(std::move(e.record));
  }
  out.weights.value = std::move(weight_entries);
  return out;
}

record::Result<SwarmBase> SwarmBase::deserialize(record::Source& source) {
  return record::Traits<SwarmBase>::read(source);
}

record::Result<RemoteAgents> read_remote_agents(record::Source& source) {
  return record::Traits<RemoteAgents>::read(source);
}

Converted<Swarm> SwarmBase::convert(const RemoteAgents* remote_agents) && {
  if (auto* bare = std::get_if<InlineSwarmBase>(&value)) {
    QUORUM_TRY(InlineSwarm swarm, std::move(*bare).convert(remote_agents));
    return Swarm{std::move(swarm)};
  }
  auto& described = std::get<RemoteSwarmBase>(value);
  QUORUM_TRY(InlineSwarm swarm, std::move(described.swarm).convert(remote_agents));
  return Swarm{RemoteSwarm{std::move(described.description), std::move(swarm)}};
}

}  // namespace swarm::swarm

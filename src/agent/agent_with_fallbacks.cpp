#include "src/agent/agent_with_fallbacks.hpp"

#include <utility>

namespace agent::agent {

std::string InlineAgentWithFallbacks::full_id() const {
  std::string out;
  out.reserve(agent.id().size() * (1 + (fallbacks ? fallbacks->size() : 0)));
  out += agent.id();
  if (fallbacks) {
    for (const InlineAgent& f : *fallbacks) out += f.id();
  }
  return out;
}

const InlineAgentWithFallbacks& AgentWithFallbacks::inline_agent() const {
  if (const auto* stored = std::get_if<RemoteAgentWithFallbacks>(&value)) return stored->agent;
  return std::get<InlineAgentWithFallbacks>(value);
}

Converted<InlineAgentWithFallbacks> InlineAgentBaseWithFallbacks::convert() && {
  QUORUM_TRY(InlineAgent primary, std::move(agent).convert());
  InlineAgentWithFallbacks out{std::move(primary), std::nullopt};
  if (!fallbacks || fallbacks->empty()) return out;
  std::vector<InlineAgent> converted;
  converted.reserve(fallbacks->size());
  for (InlineAgentBase& f : *fallbacks) {
    QUORUM_TRY(InlineAgent fallback, std::move(f).convert());
    converted.push_back(std::move(fallback));
  }
  out.fallbacks = std::move(converted);
  return out;
}

Converted<RemoteAgentWithFallbacks> RemoteAgentBaseWithFallbacks::convert() && {
  QUORUM_TRY(InlineAgentWithFallbacks converted, std::move(agent).convert());
  return RemoteAgentWithFallbacks{std::move(description), std::move(converted)};
}

}  // namespace agent::agent

template struct record::Traits<agent::agent::InlineAgentWithFallbacks>;
template struct record::Traits<agent::agent::RemoteAgentWithFallbacks>;
template struct record::Traits<agent::agent::AgentWithFallbacks>;
template struct record::Traits<agent::agent::AgentWithFallbacksWithCount>;
template struct record::Traits<agent::agent::InlineAgentBaseWithFallbacks>;
template struct record::Traits<agent::agent::RemoteAgentBaseWithFallbacks>;
template struct record::Traits<agent::agent::InlineAgentBaseWithFallbacksOrRemote>;
template struct record::Traits<agent::agent::InlineAgentBaseWithFallbacksOrRemoteWithCount>;

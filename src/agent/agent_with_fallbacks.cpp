/*
 * Converts supplied agents with fallbacks into their validated forms and builds their full
 * identifier. convert() makes a fresh value through convert_into, which converts the primary first
 * and then each fallback in order, stopping at the first failure.
 */
#include "src/agent/agent_with_fallbacks.hpp"

#include <utility>

namespace agent::agent {

std::string InlineAgentWithFallbacks::full_id() const {
  std::string out;
  // Reserves the primary's id length once per agent; for example, with three fallbacks it reserves
  // four times that length.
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
  InlineAgentWithFallbacks out;
  QUORUM_CHECK(std::move(*this).convert_into(out));
  return out;
}

Converted<base::Unit> InlineAgentBaseWithFallbacks::convert_into(InlineAgentWithFallbacks& out) && {
  QUORUM_CHECK(std::move(agent).convert_into(out.agent));
  // Cleared first so that a reused `out` keeps no fallbacks from before, and a missing or empty
  // list stays absent.
  out.fallbacks.reset();
  if (!fallbacks || fallbacks->empty()) return base::Unit{};
  std::vector<InlineAgent>& converted = out.fallbacks.emplace();
  converted.reserve(fallbacks->size());
  for (InlineAgentBase& f : *fallbacks) {
    QUORUM_CHECK(std::move(f).convert_into(converted.emplace_back()));
  }
  return base::Unit{};
}

Converted<RemoteAgentWithFallbacks> RemoteAgentBaseWithFallbacks::convert() && {
  QUORUM_TRY(InlineAgentWithFallbacks converted, std::move(agent).convert());
  return RemoteAgentWithFallbacks{std::move(description), std::move(converted)};
}

}  // namespace agent::agent

#include "src/agent/agent.hpp"

#include <utility>

namespace agent::agent {
namespace {

// prepare, validate, id: the steps every kind but mock goes through here
// (mock's own construction runs the same steps in the same order).
template <class Validated, class Definition>
Converted<InlineAgent> convert_kind(Definition definition) {
  definition.prepare();
  QUORUM_CHECK(definition.validate());
  std::string id = definition.id();
  return InlineAgent{Validated{std::move(id), std::move(definition)}};
}

}  // namespace

const std::string& InlineAgent::id() const {
  return std::visit([](const auto& a) -> const std::string& { return a.id; }, value);
}

Converted<InlineAgent> InlineAgentBase::convert() && {
  return std::visit(
      [](auto&& definition) -> Converted<InlineAgent> {
        using D = std::remove_cvref_t<decltype(definition)>;
        if constexpr (std::is_same_v<D, openrouter::agent::AgentBase>) {
          return convert_kind<openrouter::agent::Agent>(std::move(definition));
        } else if constexpr (std::is_same_v<D, claude_agent_sdk::agent::AgentBase>) {
          return convert_kind<claude_agent_sdk::agent::Agent>(std::move(definition));
        } else if constexpr (std::is_same_v<D, codex_sdk::agent::AgentBase>) {
          return convert_kind<codex_sdk::agent::Agent>(std::move(definition));
        } else {
          QUORUM_TRY(mock::agent::Agent agent, mock::agent::Agent::try_from(std::move(definition)));
          return InlineAgent{std::move(agent)};
        }
      },
      std::move(value));
}

Converted<Agent> AgentBase::convert() && {
  if (auto* bare = std::get_if<InlineAgentBase>(&value)) {
    QUORUM_TRY(InlineAgent agent, std::move(*bare).convert());
    return Agent{std::move(agent)};
  }
  auto& stored = std::get<RemoteAgentBase>(value);
  QUORUM_TRY(InlineAgent agent, std::move(stored.agent).convert());
  return Agent{RemoteAgent{std::move(stored.description), std::move(agent)}};
}

}  // namespace agent::agent

#include "src/agent/agent.hpp"

#include <utility>

namespace agent::agent {

const std::string& InlineAgent::id() const {
  return std::visit([](const auto& a) -> const std::string& { return a.id; }, value);
}

Converted<InlineAgent> InlineAgentBase::convert() && {
  return std::visit(
      [](auto&& definition) -> Converted<InlineAgent> {
        using Definition = std::remove_cvref_t<decltype(definition)>;
        QUORUM_TRY(auto agent, IdentifiedAgent<Definition>::try_from(std::move(definition)));
        return InlineAgent{std::move(agent)};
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

template struct record::Traits<agent::agent::InlineAgentBase>;
template struct record::Traits<agent::agent::AgentBase>;
template struct record::Traits<agent::agent::InlineAgent>;
template struct record::Traits<agent::agent::RemoteAgentBase>;
template struct record::Traits<agent::agent::RemoteAgent>;
template struct record::Traits<agent::agent::Agent>;

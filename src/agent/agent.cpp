#include "src/agent/agent.hpp"

#include <utility>

namespace agent::agent {

const std::string& InlineAgent::id() const {
  return std::visit([](const auto& a) -> const std::string& { return a.id; }, value);
}

Converted<InlineAgent> InlineAgentBase::convert() && {
  return std::visit(
      [](auto&& definition) -> Converted<InlineAgent> {
        using Identified = IdentifiedAgent<std::remove_cvref_t<decltype(definition)>>;
        QUORUM_TRY(std::string id, Identified::identify(definition));
        return InlineAgent{decltype(InlineAgent::value)(std::in_place_type<Identified>,
                                                        std::move(id), std::move(definition))};
      },
      std::move(value));
}

Converted<Agent> AgentBase::convert() && {
  if (auto* bare = std::get_if<InlineAgentBase>(&value)) {
    auto agent = std::move(*bare).convert();
    if (!agent.ok()) return base::err(std::move(agent).error());
    return Agent{std::move(agent).value()};
  }
  auto& stored = std::get<RemoteAgentBase>(value);
  auto agent = std::move(stored.agent).convert();
  if (!agent.ok()) return base::err(std::move(agent).error());
  return Agent{RemoteAgent{std::move(stored.description), std::move(agent).value()}};
}

}  // namespace agent::agent

template struct record::Traits<agent::agent::InlineAgentBase>;
template struct record::Traits<agent::agent::AgentBase>;
template struct record::Traits<agent::agent::InlineAgent>;
template struct record::Traits<agent::agent::RemoteAgentBase>;
template struct record::Traits<agent::agent::RemoteAgent>;
template struct record::Traits<agent::agent::Agent>;

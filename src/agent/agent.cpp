#include "src/agent/agent.hpp"

#include <type_traits>
#include <utility>

namespace agent::agent {

const std::string& InlineAgent::id() const {
  return std::visit([](const auto& a) -> const std::string& { return a.id; }, value);
}

namespace {

// Converts to the type `make` returns, by calling it: a value initialised
// from a MadeBy is then made in place by the call (g++ elides the temporary
// even through a constructor's argument), so an agent wrapped in several
// layers is built where it finally lives instead of moved into each layer.
template <class F>
struct MadeBy {
  F make;
  operator std::invoke_result_t<F&>() { return make(); }
};
template <class F>
MadeBy(F) -> MadeBy<F>;

// Identifies the definition (the kind's message ends the conversion) and
// returns what `wrap` makes of its validated InlineAgent, given as a MadeBy:
// the definition is moved once, into the validated agent.
template <class R, class Wrap>
Converted<R> identify_into(InlineAgentBase&& base, Wrap wrap) {
  return std::visit(
      [&](auto&& definition) -> Converted<R> {
        using Identified = IdentifiedAgent<std::remove_cvref_t<decltype(definition)>>;
        QUORUM_TRY(std::string id, Identified::identify(definition));
        auto inline_agent = MadeBy{[&] {
          return InlineAgent{decltype(InlineAgent::value)(std::in_place_type<Identified>,
                                                          std::move(id), std::move(definition))};
        }};
        return Converted<R>(std::in_place, MadeBy{[&] { return wrap(inline_agent); }});
      },
      std::move(base.value));
}

}  // namespace

Converted<InlineAgent> InlineAgentBase::convert() && {
  return identify_into<InlineAgent>(std::move(*this),
                                    [](auto& inline_agent) -> InlineAgent { return inline_agent; });
}

Converted<base::Unit> InlineAgentBase::convert_into(InlineAgent& out) && {
  return std::visit(
      [&](auto& definition) -> Converted<base::Unit> {
        using Identified = IdentifiedAgent<std::remove_cvref_t<decltype(definition)>>;
        QUORUM_TRY(std::string id, Identified::identify(definition));
        out.value.template emplace<Identified>(std::move(id), std::move(definition));
        return base::Unit{};
      },
      value);
}

Converted<Agent> AgentBase::convert() && {
  using Forms = decltype(Agent::value);
  if (auto* bare = std::get_if<InlineAgentBase>(&value)) {
    return identify_into<Agent>(std::move(*bare), [](auto& inline_agent) {
      return Agent{Forms(std::in_place_type<InlineAgent>, inline_agent)};
    });
  }
  auto& stored = std::get<RemoteAgentBase>(value);
  return identify_into<Agent>(std::move(stored.agent), [&](auto& inline_agent) {
    return Agent{
        Forms(std::in_place_type<RemoteAgent>, std::move(stored.description), inline_agent)};
  });
}

}  // namespace agent::agent

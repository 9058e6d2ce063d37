#include "src/agent/agent.hpp"

#include <utility>

#include "src/agent/union_reading.hpp"

namespace agent::agent {
namespace {

using record::Content;

// Reads the kind whose `upstream` marker `tag` holds; fails when none does
// or that kind does not read, with the union's text either way.
template <size_t I = 0>
record::Result<InlineAgentBase> read_kind(const Content& tag, const Content& c) {
  using V = decltype(InlineAgentBase::value);
  if constexpr (I < std::variant_size_v<V>) {
    using Kind = std::variant_alternative_t<I, V>;
    record::ContentSource marker(tag);
    if (!record::read<decltype(Kind::upstream)>(marker).ok()) return read_kind<I + 1>(tag, c);
    auto definition = record::from_content<Kind>(c);
    if (definition.ok()) {
      return InlineAgentBase{V(std::in_place_index<I>, std::move(definition).value())};
    }
  }
  return record::fail(record::Message::no_untagged_match(InlineAgentBase::union_form.type_name));
}

record::Result<InlineAgentBase> read_inline(const Content& c) {
  const Content* tag = union_reading::leading_field(c, "upstream", true);
  if (tag) return read_kind(*tag, c);
  return record::fail(record::Message::no_untagged_match(InlineAgentBase::union_form.type_name));
}

}  // namespace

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

namespace record {

Result<agent::agent::InlineAgentBase> Traits<agent::agent::InlineAgentBase>::read(Source& s) {
  return agent::union_reading::with_content(s, agent::agent::read_inline);
}

void Traits<agent::agent::InlineAgentBase>::write(const agent::agent::InlineAgentBase& v, Sink& s) {
  std::visit([&](const auto& kind) { record::write(kind, s); }, v.value);
}

Result<agent::agent::AgentBase> Traits<agent::agent::AgentBase>::read(Source& s) {
  return agent::union_reading::read_described_or_bare<
      agent::agent::AgentBase, agent::agent::RemoteAgentBase, agent::agent::InlineAgentBase>(s);
}

void Traits<agent::agent::AgentBase>::write(const agent::agent::AgentBase& v, Sink& s) {
  std::visit([&](const auto& form) { record::write(form, s); }, v.value);
}

}  // namespace record

template struct record::Traits<agent::agent::InlineAgent>;
template struct record::Traits<agent::agent::RemoteAgentBase>;
template struct record::Traits<agent::agent::RemoteAgent>;
template struct record::Traits<agent::agent::Agent>;

// agent::IdentifiedAgent<Definition>: the validated agent of one kind, its
// `id` followed by the prepared definition's keys, flat (no nested object).
// Each kind names it `Agent` (agent::openrouter::agent::Agent, ...).
//
// Definition provides prepare() (canonical form in place), validate() (the
// first broken rule) and id() (content identifier of a prepared definition).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "lib/base/result.hpp"
#include "lib/record/record.hpp"

namespace agent {

template <class Definition>
struct IdentifiedAgent {
  std::string id;
  Definition base;

  static constexpr std::string_view record_name = "Agent";
  static constexpr auto fields =
      record::fields(record::field<&IdentifiedAgent::id>("id"),
                     record::field<&IdentifiedAgent::base>("base").flatten());

  // prepare, then validate (whose message ends the conversion, with no
  // identifier computed), then id.
  static base::Result<IdentifiedAgent, std::string> try_from(Definition definition) {
    definition.prepare();
    QUORUM_CHECK(definition.validate());
    std::string id = definition.id();
    return IdentifiedAgent{std::move(id), std::move(definition)};
  }

  friend bool operator==(const IdentifiedAgent&, const IdentifiedAgent&) = default;
};

}  // namespace agent

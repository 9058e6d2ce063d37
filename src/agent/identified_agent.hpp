// agent::IdentifiedAgent<Definition>: the validated agent of one kind, its
// `id` followed by the prepared definition's keys, flat (no nested object).
// Each kind names it `Agent` (agent::openrouter::agent::Agent, ...).
//
// Definition provides prepare() (canonical form in place), validate() (the
// first broken rule) and id() (content identifier of a prepared definition).
// A validated agent is made in place from the identified definition, so the
// definition is moved once.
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

  // Prepares `definition` in place, then validates it: the first broken
  // rule's message, or success.
  static base::Result<base::Unit, std::string> canonicalize(Definition& definition) {
    definition.prepare();
    return definition.validate();
  }

  // Canonicalizes `definition` (whose message ends the conversion, with no
  // identifier computed); its id when valid.
  static base::Result<std::string, std::string> identify(Definition& definition) {
    QUORUM_CHECK(canonicalize(definition));
    return definition.id();
  }

  friend bool operator==(const IdentifiedAgent&, const IdentifiedAgent&) = default;
};

}  // namespace agent

// agent::continuation::Continuation: the state an agent completion carries
// for continuing its agent's run, one record per upstream kind, and its text
// form.
//
// The union has no tag: its JSON form is that of the kind's record, told
// apart by the record's own `upstream` value; the kinds are tried in their
// order (kinds.hpp; "data did not match any variant of untagged enum
// Continuation" when none reads). The text form is the standard base64 of
// the record's compact JSON.
//
// Within the library a continuation is only decoded and encoded again by the
// test form of an agent completion, which empties its MCP sessions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "lib/record/record.hpp"
#include "src/agent/kinds.hpp"

namespace agent::continuation {

struct Continuation {
  kinds::Kinds::Each<kinds::ContinuationOf> value;
  static constexpr auto union_form = record::untagged<kinds::Kinds::kCount>("Continuation");

  // The base64 of the record's compact JSON. Cannot fail.
  std::string to_string() const;

  // The continuation a text encodes, or nullopt when the text is not
  // canonical standard base64, its bytes are not one JSON value (whitespace
  // around it allowed), or the value reads as none of the kinds. A repeated
  // key of a record refuses the value.
  static std::optional<Continuation> try_from_string(std::string_view text);

  // Empties the record's MCP sessions, whatever its kind.
  void clear_mcp_sessions();

  friend bool operator==(const Continuation&, const Continuation&) = default;
};

}  // namespace agent::continuation

// SystemMessage: the system turn of a chat message (role "system"):
// {content: SimpleContent, required; name: text, optional}.
//
// Read from the entries of a message object left after its "role" entry, or
// from the list [content, name] that follows the role tag (the name's
// position must be there, null for absent); undeclared keys are dropped.
// Written content first, name only when present (the empty name included).
//
// A plain value owning its content and name; copies are deep.
#pragma once

#include <optional>
#include <string>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/simple_content.hpp"

namespace agent::completions::message::system_message {

struct SystemMessage {
  simple_content::SimpleContent content;
  std::optional<std::string> name;

  static constexpr std::string_view record_name = "SystemMessage";
  static constexpr auto fields = record::fields(record::field<&SystemMessage::content>("content"),
                                                record::field<&SystemMessage::name>("name"));

  friend bool operator==(const SystemMessage&, const SystemMessage&) = default;
};

}  // namespace agent::completions::message::system_message

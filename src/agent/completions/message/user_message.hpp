// UserMessage: the user turn of a chat message (role "user"): {content:
// RichContent, required; name: text, optional}.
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
#include "src/agent/completions/message/rich_content/rich_content.hpp"

namespace agent::completions::message::user_message {

struct UserMessage {
  rich_content::RichContent content;
  std::optional<std::string> name;

  static constexpr std::string_view record_name = "UserMessage";
  static constexpr auto fields = record::fields(record::field<&UserMessage::content>("content"),
                                                record::field<&UserMessage::name>("name"));

  friend bool operator==(const UserMessage&, const UserMessage&) = default;
};

}  // namespace agent::completions::message::user_message

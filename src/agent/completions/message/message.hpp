// Message: a chat message, the unit of every prompt; a union tagged by
// "role" over five kinds in declared order (ORDER MessageRole: the variant,
// the tag names and Role follow it): "developer" DeveloperMessage, "system"
// SystemMessage, "user" UserMessage, "assistant" AssistantMessage, "tool"
// ToolMessage.
//
// Read from a map (the "role" entry taken out wherever it stands, the other
// entries in order handed to the kind's record; a second "role" entry fails)
// or from a sequence [role, the record's fields in declared order]. Written
// {"role": tag, then the record's fields in declared order}, absent optional
// fields left out; a list of messages is written as an array in order.
//
// A plain value: it owns every text and part; copies (of a message or of a
// message list) are deep and share nothing with their source.
#pragma once

#include <cstdint>
#include <variant>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/assistant_message.hpp"
#include "src/agent/completions/message/developer_message.hpp"
#include "src/agent/completions/message/system_message.hpp"
#include "src/agent/completions/message/tool_message.hpp"
#include "src/agent/completions/message/user_message.hpp"

namespace agent::completions::message {

struct Message {
  enum class Role : uint8_t { kDeveloper, kSystem, kUser, kAssistant, kTool };

  std::variant<developer_message::DeveloperMessage, system_message::SystemMessage,
               user_message::UserMessage, assistant_message::AssistantMessage,
               tool_message::ToolMessage>
      value;
  static constexpr auto union_form =
      record::tagged("role", "Message", "developer", "system", "user", "assistant", "tool");

  Role role() const { return static_cast<Role>(value.index()); }

  // The canonical form of one message, in place; cannot fail. Developer and
  // system: SimpleContent::prepare; user and tool: RichContent::prepare;
  // assistant: AssistantMessage::prepare. An empty name becomes absent; a
  // tool_call_id is never changed.
  void prepare();

  friend bool operator==(const Message&, const Message&) = default;
};

}  // namespace agent::completions::message

// MessageExpression: the expression form of a chat message, whose fields may
// be embedded expressions; a union tagged by "role" over the five kinds of
// Message in the same order (ORDER MessageRole): DeveloperMessageExpression,
// SystemMessageExpression, UserMessageExpression, AssistantMessageExpression,
// ToolMessageExpression. Read and written as Message is ("role" first, then
// the kind's fields; or [role, fields...]); the reading texts name
// "internally tagged enum MessageExpression".
//
// Compilation (by role, with the role's own compile) gives the plain Message
// of the same role, or the first ExpressionError unchanged.
//
// Starlark: a dict holding a string under its first string key "role"
// (other keys, strings or not, passed over in the search) is handed whole to
// the role's conversion. Texts: "MessageExpression: expected dict",
// "MessageExpression: missing role", "MessageExpression: expected string
// role", "MessageExpression: unknown role: <role>".
//
// Plain values; copies are deep. compile consumes what it compiles, so a
// task compiled once per map index compiles a copy of its message slots
// (clone_slots) each time.
#pragma once

#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/assistant_message_expression.hpp"
#include "src/agent/completions/message/developer_message_expression.hpp"
#include "src/agent/completions/message/message.hpp"
#include "src/agent/completions/message/system_message_expression.hpp"
#include "src/agent/completions/message/tool_message_expression.hpp"
#include "src/agent/completions/message/user_message_expression.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace agent::completions::message {

struct MessageExpression {
  using Role = Message::Role;  // ORDER MessageRole
  using Slot = functions::expression::expression::WithExpression<MessageExpression>;

  std::variant<developer_message::DeveloperMessageExpression,
               system_message::SystemMessageExpression, user_message::UserMessageExpression,
               assistant_message::AssistantMessageExpression, tool_message::ToolMessageExpression>
      value;
  static constexpr auto union_form = record::tagged("role", "MessageExpression", "developer",
                                                    "system", "user", "assistant", "tool");

  Role role() const { return static_cast<Role>(value.index()); }

  // A deep copy (values are plain trees; this names the intent).
  MessageExpression clone() const { return *this; }

  // Compiles by role. Consumes the expression.
  functions::expression::error::Result<Message> compile(
      const functions::expression::params::Params& params) &&;

  friend bool operator==(const MessageExpression&, const MessageExpression&) = default;
};

// A copy of a list of message slots sharing nothing with it: expression slots
// copy their expression, literal slots their message expression.
std::vector<MessageExpression::Slot> clone_slots(const std::vector<MessageExpression::Slot>& slots);

}  // namespace agent::completions::message

namespace functions::expression::starlark {

template <>
struct FromStarlark<agent::completions::message::MessageExpression> {
  static error::Result<agent::completions::message::MessageExpression> convert(::starlark::Value v);
};

}  // namespace functions::expression::starlark

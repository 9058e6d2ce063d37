// ToolMessage: the result of one tool call (role "tool"): {content:
// RichContent, required; tool_call_id: text, required (the empty text is a
// valid identifier and is never dropped)}.
//
// Read from the entries of a message object left after its "role" entry, or
// from the list [content, tool_call_id]; undeclared keys are dropped; a
// missing content is reported before a missing tool_call_id. Written content,
// then tool_call_id. A streamed tool response holds these two fields
// flattened after its own.
//
// A plain value owning its content and identifier; copies are deep.
#pragma once

#include <string>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"

namespace agent::completions::message::tool_message {

struct ToolMessage {
  rich_content::RichContent content;
  std::string tool_call_id;

  static constexpr std::string_view record_name = "ToolMessage";
  static constexpr auto fields =
      record::fields(record::field<&ToolMessage::content>("content"),
                     record::field<&ToolMessage::tool_call_id>("tool_call_id"));

  friend bool operator==(const ToolMessage&, const ToolMessage&) = default;
};

}  // namespace agent::completions::message::tool_message

// agent::completions::response::tool_response::ToolResponse: a tool message
// of a completion, the same in chunks and final records: {role "tool",
// index, then the tool message's content and tool_call_id held flattened}.
//
// Read from a map only: "role" and "index" are its own keys, every other
// entry goes to the tool message's reader, which takes "content" and
// "tool_call_id" and drops the rest. Written role, index, content,
// tool_call_id, always. A tool message is never merged.
//
// A plain value owning its content; copies are deep.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/tool_message.hpp"

namespace agent::completions::response::tool_response {

struct ToolResponse {
  record::Tag<"tool"> role;
  uint64_t index = 0;
  message::tool_message::ToolMessage message;

  static constexpr std::string_view record_name = "ToolResponse";
  static constexpr auto fields = record::fields(
      record::field<&ToolResponse::role>("role"), record::field<&ToolResponse::index>("index"),
      record::field<&ToolResponse::message>("message").flatten());

  friend bool operator==(const ToolResponse&, const ToolResponse&) = default;
};

}  // namespace agent::completions::response::tool_response

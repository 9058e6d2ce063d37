// Message: one message of a final agent completion, a complete assistant
// message or a tool message, untagged as MessageChunk is ("data did not
// match any variant of untagged enum Message").
#pragma once

#include <cstdint>
#include <variant>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/streaming/message_chunk.hpp"
#include "src/agent/completions/response/tool_response.hpp"
#include "src/agent/completions/response/unary/assistant_response.hpp"

namespace agent::completions::response::unary::message {

struct Message {
  std::variant<assistant_response::AssistantResponse, tool_response::ToolResponse> value;
  static constexpr auto union_form = record::untagged<2>("Message");

  // nullptr for a tool message.
  assistant_response::AssistantResponse* assistant() { return std::get_if<0>(&value); }

  // An assistant delta completed by AssistantResponse::from; a tool message
  // carried over.
  static Message from(streaming::message_chunk::MessageChunk&& chunk);

  friend bool operator==(const Message&, const Message&) = default;
};

}  // namespace agent::completions::response::unary::message

// MessageChunk: one message of an agent completion chunk, an assistant delta
// or a tool message, with no tag of its own: read from buffered content as
// an assistant delta first, else as a tool message, else failing with "data
// did not match any variant of untagged enum MessageChunk". Written as the
// variant's own form.
#pragma once

#include <cstdint>
#include <variant>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/streaming/assistant_response_chunk.hpp"
#include "src/agent/completions/response/tool_response.hpp"

namespace agent::completions::response::streaming::message_chunk {

struct MessageChunk {
  // ORDER MessageChunkKind: the reader's attempts and the random choice.
  std::variant<assistant_response_chunk::AssistantResponseChunk, tool_response::ToolResponse> value;
  static constexpr auto union_form = record::untagged<2>("MessageChunk").discriminated_by("role");

  // The message's position in the completion, whatever its kind.
  uint64_t index() const;
  // Requires nothing: nullptr for a tool message.
  assistant_response_chunk::AssistantResponseChunk* assistant() { return std::get_if<0>(&value); }
  const assistant_response_chunk::AssistantResponseChunk* assistant() const {
    return std::get_if<0>(&value);
  }

  friend bool operator==(const MessageChunk&, const MessageChunk&) = default;
};

}  // namespace agent::completions::response::streaming::message_chunk

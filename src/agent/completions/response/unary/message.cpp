/*
 * Builds a final message from a streamed one: an assistant delta is completed, and a tool message
 * is moved over as it is.
 */
#include "src/agent/completions/response/unary/message.hpp"

#include <utility>

namespace agent::completions::response::unary::message {

Message Message::from(streaming::message_chunk::MessageChunk&& chunk) {
  if (auto* delta = chunk.assistant()) {
    return Message{assistant_response::AssistantResponse::from(std::move(*delta))};
  }
  return Message{std::move(std::get<1>(chunk.value))};
}

}  // namespace agent::completions::response::unary::message

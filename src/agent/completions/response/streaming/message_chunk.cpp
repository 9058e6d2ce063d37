#include "src/agent/completions/response/streaming/message_chunk.hpp"

namespace agent::completions::response::streaming::message_chunk {

uint64_t MessageChunk::index() const {
  return std::visit([](const auto& m) { return m.index; }, value);
}

rng::BuildResult<MessageChunk> MessageChunk::random(rng::Unstructured& u) {
  if (u.choose(2) == 0) {
    QUORUM_TRY(auto assistant, assistant_response_chunk::AssistantResponseChunk::random(u));
    return MessageChunk{std::move(assistant)};
  }
  QUORUM_TRY(auto tool, tool_response::ToolResponse::random(u));
  return MessageChunk{std::move(tool)};
}

}  // namespace agent::completions::response::streaming::message_chunk

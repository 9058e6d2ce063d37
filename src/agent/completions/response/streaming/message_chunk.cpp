/*
 * Reads the message index from whichever variant alternative is held, since both kinds carry an
 * index field.
 */
#include "src/agent/completions/response/streaming/message_chunk.hpp"

namespace agent::completions::response::streaming::message_chunk {

uint64_t MessageChunk::index() const {
  return std::visit([](const auto& m) { return m.index; }, value);
}

}  // namespace agent::completions::response::streaming::message_chunk

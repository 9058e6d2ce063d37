#include "src/agent/completions/response/streaming/message_chunk.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::response::streaming::message_chunk {

uint64_t MessageChunk::index() const {
  return std::visit([](const auto& m) { return m.index; }, value);
}

rng::BuildResult<MessageChunk> MessageChunk::random(rng::Unstructured& u) {
  return record::random_from_table<MessageChunk>(u);
}

}  // namespace agent::completions::response::streaming::message_chunk

template struct record::Traits<
    agent::completions::response::streaming::message_chunk::MessageChunk>;

#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"

#include <utility>

namespace agent::completions::response::streaming::agent_completion_chunk {

merge::Status AgentCompletionChunk::push(const AgentCompletionChunk& later) {
  QUORUM_CHECK(merge::merge_by_index(
      messages, later.messages, [](const message_chunk::MessageChunk& m) { return m.index(); },
      [](message_chunk::MessageChunk& existing, const message_chunk::MessageChunk& incoming) {
        auto* into = existing.assistant();
        const auto* from = incoming.assistant();
        // A tool message on either side: the later message is dropped.
        return into && from ? into->push(*from) : merge::ok();
      }));
  QUORUM_CHECK(usage::push_optional(usage, later.usage));
  if (later.error) error = later.error;
  if (later.continuation) continuation = later.continuation;
  return merge::ok();
}

rng::BuildResult<AgentCompletionChunk> AgentCompletionChunk::random_fields(rng::Unstructured& u) {
  AgentCompletionChunk out;
  out.id = u.string();
  out.created = u.u32();
  QUORUM_TRY(out.messages, u.list(message_chunk::MessageChunk::random));
  out.object = static_cast<object::Object>(u.choose(1));
  QUORUM_TRY(out.usage, u.optional(usage::Usage::random));
  out.upstream = static_cast<agent::upstream::Upstream>(u.choose(5));
  QUORUM_TRY(out.error, u.optional(error::response_error::ResponseError::random));
  QUORUM_TRY(out.continuation, u.optional([](rng::Unstructured& v) { return v.string(); }));
  return out;
}

rng::BuildResult<AgentCompletionChunk> AgentCompletionChunk::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<AgentCompletionChunk>(u, [&] { return random_fields(u); });
}

}  // namespace agent::completions::response::streaming::agent_completion_chunk

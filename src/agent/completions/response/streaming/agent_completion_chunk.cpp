/*
 * Implements the chunk merge: messages are paired by index through merge_by_index, and paired
 * assistant deltas go to AssistantResponseChunk::push.
 */
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"

#include <utility>

namespace agent::completions::response::streaming::agent_completion_chunk {

merge::Status AgentCompletionChunk::push(const AgentCompletionChunk& later) {
  // An assistant delta's push can fail on its own usage sum, and that failure ends this merge
  // before usage, error and continuation are touched.
  QUORUM_CHECK(merge::merge_by_index(
      messages, later.messages, [](const message_chunk::MessageChunk& m) { return m.index(); },
      [](message_chunk::MessageChunk& existing, const message_chunk::MessageChunk& incoming) {
        auto* into = existing.assistant();
        const auto* from = incoming.assistant();
        // A tool message on either side: the later message is dropped.
        return into && from ? into->push(*from) : merge::ok();
      }));
  QUORUM_CHECK(usage::push_optional(usage, later.usage));
  // A later chunk without an error keeps the earlier error rather than clearing it.
  if (later.error) error = later.error;
  if (later.continuation) continuation = later.continuation;
  return merge::ok();
}

}  // namespace agent::completions::response::streaming::agent_completion_chunk

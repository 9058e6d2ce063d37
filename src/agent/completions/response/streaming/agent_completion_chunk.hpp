// AgentCompletionChunk: one streamed chunk of an agent completion, or the
// accumulation of several.
//
// Fields in declared order, the order of every form: id, created, messages
// (assistant deltas and tool messages, each with its own index), object
// ("agent.completion.chunk"), usage?, upstream, error?, continuation? (an
// opaque text). Optional fields are absent when missing or null and left out
// when written. Holders (vector completion entries and the entries of the
// other response families) hold a chunk flattened among their own keys.
//
// A plain value owning its texts, messages and records; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/agent/completions/response/streaming/message_chunk.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/agent/upstream.hpp"
#include "src/error/response_error.hpp"

namespace agent::completions::response::streaming::agent_completion_chunk {

struct AgentCompletionChunk {
  std::string id;
  uint64_t created = 0;
  std::vector<message_chunk::MessageChunk> messages;
  record::Tag<"agent.completion.chunk"> object;
  std::optional<usage::Usage> usage;
  ::agent::upstream::Upstream upstream = ::agent::upstream::Upstream::kUnknown;
  std::optional<error::response_error::ResponseError> error;
  std::optional<std::string> continuation;

  static constexpr std::string_view record_name = "AgentCompletionChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&AgentCompletionChunk::id>("id"),
                     record::field<&AgentCompletionChunk::created>("created"),
                     record::field<&AgentCompletionChunk::messages>("messages"),
                     record::field<&AgentCompletionChunk::object>("object"),
                     record::field<&AgentCompletionChunk::usage>("usage"),
                     record::field<&AgentCompletionChunk::upstream>("upstream"),
                     record::field<&AgentCompletionChunk::error>("error"),
                     record::field<&AgentCompletionChunk::continuation>("continuation"));

  // Merges a later chunk into this accumulated one:
  //  1. each later message goes to the first message here with the same
  //     index (the search includes messages appended by this merge): two
  //     assistant deltas merge, otherwise the later message is dropped; a
  //     message without a match is appended as a copy;
  //  2. usage: a copy of the later one while absent here, else summed;
  //  3. error and continuation: replaced by the later chunk's when it has one;
  //  4. id, created, object and upstream keep this chunk's values.
  // Fails only when a usage sum overflows; this chunk is then partly merged
  // and is to be discarded.
  merge::Status push(const AgentCompletionChunk& later);

  friend bool operator==(const AgentCompletionChunk&, const AgentCompletionChunk&) = default;
};

}  // namespace agent::completions::response::streaming::agent_completion_chunk

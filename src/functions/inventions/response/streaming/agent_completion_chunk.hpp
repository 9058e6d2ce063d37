// functions::inventions::response::streaming::agent_completion_chunk::
// AgentCompletionChunk: one completion of a function invention chunk, its
// `index` followed by an agent completion chunk held flattened in the same
// map.
//
// Read from a map only ("struct AgentCompletionChunk" otherwise): "index" is
// read at once and every other entry set aside; a missing index is reported
// before anything set aside is read; the agent completion chunk then takes
// its own keys from the entries set aside and skips the rest. Written
// "index" first, then the chunk's keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"

namespace functions::inventions::response::streaming::agent_completion_chunk {

struct AgentCompletionChunk {
  uint64_t index = 0;
  agent::completions::response::streaming::agent_completion_chunk::AgentCompletionChunk inner;

  static constexpr std::string_view record_name = "AgentCompletionChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&AgentCompletionChunk::index>("index"),
                     record::field<&AgentCompletionChunk::inner>("inner").flatten());

  friend bool operator==(const AgentCompletionChunk&, const AgentCompletionChunk&) = default;
};

}  // namespace functions::inventions::response::streaming::agent_completion_chunk

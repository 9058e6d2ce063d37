// BuilderChunk: one builder entry of a laboratory execution chunk, its index
// and agent_index followed by the agent completion chunk it holds flattened
// (whose keys, "error" among them, stand in the same map).
//
// A plain value; copies are deep.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"

namespace laboratories::executions::response::streaming::builder_chunk {

struct BuilderChunk {
  uint64_t index = 0;
  uint64_t agent_index = 0;
  agent::completions::response::streaming::agent_completion_chunk::AgentCompletionChunk inner;

  static constexpr std::string_view record_name = "BuilderChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&BuilderChunk::index>("index"),
                     record::field<&BuilderChunk::agent_index>("agent_index"),
                     record::field<&BuilderChunk::inner>("inner").flatten());

  friend bool operator==(const BuilderChunk&, const BuilderChunk&) = default;
};

}  // namespace laboratories::executions::response::streaming::builder_chunk

// VectorCompletionChunk: one streamed chunk of a vector completion, or the
// accumulation of several.
//
// Fields in declared order, the order of every form, of the missing-field
// checks and of the random draws: id, completions (index-bearing agent
// completion chunks), votes, scores, weights, created, swarm, object
// ("vector.completion.chunk"), usage? (left out when absent). The lengths of
// the lists are independent of each other and of the indexes.
//
// A plain value owning its texts, lists and records; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/decimal/decimal.hpp"
#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/decimal_readers.hpp"
#include "src/vector/completions/response/streaming/agent_completion_chunk.hpp"
#include "src/vector/completions/response/vote.hpp"

namespace vector::completions::response::streaming::vector_completion_chunk {

namespace merge = agent::completions::response::merge;

struct VectorCompletionChunk {
  std::string id;
  std::vector<agent_completion_chunk::AgentCompletionChunk> completions;
  std::vector<vote::Vote> votes;
  std::vector<decimal::Decimal> scores;
  std::vector<decimal::Decimal> weights;
  uint64_t created = 0;
  std::string swarm;
  record::Tag<"vector.completion.chunk"> object;
  std::optional<agent::completions::response::usage::Usage> usage;

  static constexpr std::string_view record_name = "VectorCompletionChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&VectorCompletionChunk::id>("id"),
                     record::field<&VectorCompletionChunk::completions>("completions"),
                     record::field<&VectorCompletionChunk::votes>("votes"),
                     record::field<&VectorCompletionChunk::scores>("scores"),
                     record::field<&VectorCompletionChunk::weights>("weights"),
                     record::field<&VectorCompletionChunk::created>("created"),
                     record::field<&VectorCompletionChunk::swarm>("swarm"),
                     record::field<&VectorCompletionChunk::object>("object"),
                     record::field<&VectorCompletionChunk::usage>("usage"));

  // Merges a later chunk into this accumulated one:
  //  1. each later completion merges into the first completion here with the
  //     same index (the search includes completions appended by this merge)
  //     by the agent completion chunk's push, or is appended as a copy;
  //  2. copies of the later votes are appended;
  //  3. scores and weights become copies of the later lists, empty ones too;
  //  4. usage: a copy of the later one while absent here, else summed;
  //  5. id, created, swarm and object keep this chunk's values.
  // Fails only when a usage sum overflows; this chunk is then partly merged
  // and is to be discarded.
  merge::Status push(const VectorCompletionChunk& later);

  friend bool operator==(const VectorCompletionChunk&, const VectorCompletionChunk&) = default;
};

}  // namespace vector::completions::response::streaming::vector_completion_chunk

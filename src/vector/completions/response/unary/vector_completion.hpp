// VectorCompletion: the final vector completion, made from an accumulated
// chunk by `from`: the nine fields of VectorCompletionChunk with final agent
// completions, the object "vector.completion" and a required usage; every
// key always written.
//
// A plain value owning its texts, lists and records; copies are deep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/decimal/decimal.hpp"
#include "lib/record/record.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/decimal_readers.hpp"
#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"
#include "src/vector/completions/response/unary/agent_completion.hpp"
#include "src/vector/completions/response/vote.hpp"

namespace vector::completions::response::unary::vector_completion {

struct VectorCompletion {
  std::string id;
  std::vector<agent_completion::AgentCompletion> completions;
  std::vector<vote::Vote> votes;
  std::vector<decimal::Decimal> scores;
  std::vector<decimal::Decimal> weights;
  uint64_t created = 0;
  std::string swarm;
  record::Tag<"vector.completion"> object;
  agent::completions::response::usage::Usage usage;

  static constexpr std::string_view record_name = "VectorCompletion";
  static constexpr auto fields =
      record::fields(record::field<&VectorCompletion::id>("id"),
                     record::field<&VectorCompletion::completions>("completions"),
                     record::field<&VectorCompletion::votes>("votes"),
                     record::field<&VectorCompletion::scores>("scores"),
                     record::field<&VectorCompletion::weights>("weights"),
                     record::field<&VectorCompletion::created>("created"),
                     record::field<&VectorCompletion::swarm>("swarm"),
                     record::field<&VectorCompletion::object>("object"),
                     record::field<&VectorCompletion::usage>("usage"));

  // Consumes the chunk: each completion keeps its index and place and its
  // agent completion chunk becomes the final record; an absent usage
  // becomes the all-zero usage; every other field is moved unchanged.
  static VectorCompletion from(streaming::vector_completion_chunk::VectorCompletionChunk&& chunk);

  // The canonical test form, in place:
  //  1. id "" and created 0; every agent completion in its test form;
  //  2. votes sorted stably by flat_swarm_index;
  //  3. completions ordered by the compact JSON of their agent completion
  //     (bytewise, equal texts keeping their order), then renumbered 0, 1, ...
  // scores, weights, swarm, object and usage stay as they are.
  void normalize_for_tests();

  friend bool operator==(const VectorCompletion&, const VectorCompletion&) = default;
};

}  // namespace vector::completions::response::unary::vector_completion

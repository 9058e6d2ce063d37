// LaboratoryExecutionChunk: one streamed chunk of a laboratory execution, or
// the accumulation of several.
//
// Fields in declared order, the order of every written form, of the
// missing-field checks and of the random draws: id, builders, evaluations,
// error?, created, object ("laboratory.execution.chunk"), usage?. Absent
// optional fields are left out when written.
//
// A plain value owning everything it holds; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/merge.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/error/response_error.hpp"
#include "src/laboratories/executions/response/streaming/builder_chunk.hpp"
#include "src/laboratories/executions/response/streaming/evaluation_chunk.hpp"

namespace laboratories::executions::response::streaming::laboratory_execution_chunk {

namespace merge = agent::completions::response::merge;

struct LaboratoryExecutionChunk {
  std::string id;
  std::vector<builder_chunk::BuilderChunk> builders;
  std::vector<evaluation_chunk::EvaluationChunk> evaluations;
  std::optional<error::response_error::ResponseError> error;
  uint64_t created = 0;
  record::Tag<"laboratory.execution.chunk"> object;
  std::optional<agent::completions::response::usage::Usage> usage;

  static constexpr std::string_view record_name = "LaboratoryExecutionChunk";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&LaboratoryExecutionChunk::id>("id"),
                     record::field<&LaboratoryExecutionChunk::builders>("builders"),
                     record::field<&LaboratoryExecutionChunk::evaluations>("evaluations"),
                     record::field<&LaboratoryExecutionChunk::error>("error"),
                     record::field<&LaboratoryExecutionChunk::created>("created"),
                     record::field<&LaboratoryExecutionChunk::object>("object"),
                     record::field<&LaboratoryExecutionChunk::usage>("usage"));

  // Merges a later chunk into this accumulated one, in this order:
  //  1. each later builder goes to the first builder here with the same
  //     index (the search includes builders appended by this merge) and its
  //     agent completion chunk is merged there (index and agent_index stay);
  //     a builder without a match is appended as a copy;
  //  2. evaluations alike; a matched evaluation's output is replaced by a
  //     copy of the later one when that has an output;
  //  3. error: replaced by a copy of the later one when present;
  //  4. usage: a copy of the later one while absent here, else summed.
  // id, created and object keep this chunk's values. Fails only when a
  // usage sum overflows; this chunk is then partly merged and is to be
  // discarded.
  merge::Status push(const LaboratoryExecutionChunk& later);

  friend bool operator==(const LaboratoryExecutionChunk&,
                         const LaboratoryExecutionChunk&) = default;
};

}  // namespace laboratories::executions::response::streaming::laboratory_execution_chunk

// LaboratoryExecution: the final record of a laboratory execution, made from
// an accumulated chunk by `from`: the seven fields of the chunk with final
// entries, the object "laboratory.execution" and a required usage. Every
// key is always written, an absent error as null.
//
// A plain value owning everything it holds; copies are deep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/response/usage.hpp"
#include "src/error/response_error.hpp"
#include "src/laboratories/executions/response/streaming/laboratory_execution_chunk.hpp"
#include "src/laboratories/executions/response/unary/builder.hpp"
#include "src/laboratories/executions/response/unary/evaluation.hpp"

namespace laboratories::executions::response::unary::laboratory_execution {

struct LaboratoryExecution {
  std::string id;
  std::vector<builder::Builder> builders;
  std::vector<evaluation::Evaluation> evaluations;
  std::optional<error::response_error::ResponseError> error;
  uint64_t created = 0;
  record::Tag<"laboratory.execution"> object;
  agent::completions::response::usage::Usage usage;

  static constexpr std::string_view record_name = "LaboratoryExecution";
  static constexpr auto fields =
      record::fields(record::field<&LaboratoryExecution::id>("id"),
                     record::field<&LaboratoryExecution::builders>("builders"),
                     record::field<&LaboratoryExecution::evaluations>("evaluations"),
                     record::field<&LaboratoryExecution::error>("error").write_null(),
                     record::field<&LaboratoryExecution::created>("created"),
                     record::field<&LaboratoryExecution::object>("object"),
                     record::field<&LaboratoryExecution::usage>("usage"));

  // Consumes the chunk: entries converted in place and order (their agent
  // completions by AgentCompletion::from), an absent usage becomes the
  // all-zero usage, everything else moved unchanged.
  static LaboratoryExecution from(
      streaming::laboratory_execution_chunk::LaboratoryExecutionChunk chunk);

  // The canonical test form, in place:
  //  1. id "" and created 0;
  //  2. every entry's agent completion in its test form, then its error
  //     rewritten by normalize_error;
  //  3. builders sorted stably by agent_index and renumbered 0, 1, ...;
  //     evaluations likewise, on their own.
  // The laboratory's own error, its usage and object and every output stay.
  void normalize_for_tests();

  friend bool operator==(const LaboratoryExecution&, const LaboratoryExecution&) = default;
};

// Replaces, in a text message, the port after each "localhost:" by "0", from
// left to right, up to the first occurrence not followed by an ASCII digit
// (the machine that ran the service picks the port). Absent errors, other
// messages and the code stay as they are.
void normalize_error(std::optional<error::response_error::ResponseError>& error);

}  // namespace laboratories::executions::response::unary::laboratory_execution

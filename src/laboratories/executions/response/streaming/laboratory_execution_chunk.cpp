/*
 * Folds a later streamed chunk into an accumulated one, matching builders and evaluations by index
 * and merging their inner agent completion chunks, then carrying the error and usage forward.
 */
#include "src/laboratories/executions/response/streaming/laboratory_execution_chunk.hpp"

namespace laboratories::executions::response::streaming::laboratory_execution_chunk {

merge::Status LaboratoryExecutionChunk::push(const LaboratoryExecutionChunk& later) {
  QUORUM_CHECK(merge::merge_by_index(
      builders, later.builders, [](const builder_chunk::BuilderChunk& b) { return b.index; },
      [](builder_chunk::BuilderChunk& into, const builder_chunk::BuilderChunk& from) {
        return into.inner.push(from.inner);
      }));
  QUORUM_CHECK(merge::merge_by_index(
      evaluations, later.evaluations,
      [](const evaluation_chunk::EvaluationChunk& e) { return e.index; },
      [](evaluation_chunk::EvaluationChunk& into,
         const evaluation_chunk::EvaluationChunk& from) -> merge::Status {
        QUORUM_CHECK(into.inner.push(from.inner));
        // The output is cloned because the later chunk is read through a const reference and stays
        // unchanged.
        if (from.output) into.output = from.output->clone();
        return merge::ok();
      }));
  // A later chunk without an error leaves any earlier error in place.
  if (later.error) error = later.error;
  return agent::completions::response::usage::push_optional(usage, later.usage);
}

}  // namespace laboratories::executions::response::streaming::laboratory_execution_chunk

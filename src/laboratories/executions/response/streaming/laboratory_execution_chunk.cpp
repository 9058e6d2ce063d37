#include "src/laboratories/executions/response/streaming/laboratory_execution_chunk.hpp"

#include "src/functions/executions/response/index_merge.hpp"

namespace laboratories::executions::response::streaming::laboratory_execution_chunk {

namespace index_merge = functions::executions::response::index_merge;

merge::Status LaboratoryExecutionChunk::push(const LaboratoryExecutionChunk& later) {
  QUORUM_CHECK(index_merge::push_entries(
      builders, later.builders, [](const builder_chunk::BuilderChunk& b) { return b.index; },
      [](builder_chunk::BuilderChunk& into, const builder_chunk::BuilderChunk& from) {
        return into.inner.push(from.inner);
      }));
  QUORUM_CHECK(index_merge::push_entries(
      evaluations, later.evaluations,
      [](const evaluation_chunk::EvaluationChunk& e) { return e.index; },
      [](evaluation_chunk::EvaluationChunk& into,
         const evaluation_chunk::EvaluationChunk& from) -> merge::Status {
        QUORUM_CHECK(into.inner.push(from.inner));
        if (from.output) into.output = from.output->clone();
        return merge::ok();
      }));
  if (later.error) error = later.error;
  return agent::completions::response::usage::push_optional(usage, later.usage);
}

rng::BuildResult<LaboratoryExecutionChunk> LaboratoryExecutionChunk::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<LaboratoryExecutionChunk>(
      u, [&]() -> rng::BuildResult<LaboratoryExecutionChunk> {
        LaboratoryExecutionChunk out;
        out.id = u.string();
        QUORUM_TRY(out.builders, u.list(builder_chunk::BuilderChunk::random));
        QUORUM_TRY(out.evaluations, u.list(evaluation_chunk::EvaluationChunk::random));
        QUORUM_TRY(out.error, u.optional(error::response_error::ResponseError::random));
        out.created = u.u32();
        out.object = static_cast<object::Object>(u.choose(1));
        QUORUM_TRY(out.usage, u.optional(agent::completions::response::usage::Usage::random));
        return out;
      });
}

}  // namespace laboratories::executions::response::streaming::laboratory_execution_chunk

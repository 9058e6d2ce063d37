// The agent_completion and vector_completion families, through the shared
// response family templates.
#include "python_module/functions/operations.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"
#include "src/agent/completions/response/unary/agent_completion.hpp"
#include "src/random_values.hpp"
#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"
#include "src/vector/completions/response/unary/vector_completion.hpp"

namespace pymod {

namespace {

using AgentChunk =
    agent::completions::response::streaming::agent_completion_chunk::AgentCompletionChunk;
using AgentFinal = agent::completions::response::unary::agent_completion::AgentCompletion;
using VectorChunk =
    vector::completions::response::streaming::vector_completion_chunk::VectorCompletionChunk;
using VectorFinal = vector::completions::response::unary::vector_completion::VectorCompletion;

}  // namespace

// The first chunk is read noting its long texts, and both chunks share one key memo; the second is
// pushed into the first, and the first is written back reusing its str objects.
PyObject* agent_completion_chunk_merged(const Slots& s) { return merged<AgentChunk>(s); }
PyObject* vector_completion_chunk_merged(const Slots& s) { return merged<VectorChunk>(s); }
// Reads one chunk and writes it straight back, so the result is the writer's form of whatever the
// reader accepted.
PyObject* agent_completion_chunk_normalized(const Slots& s) { return normalized<AgentChunk>(s); }
PyObject* vector_completion_chunk_normalized(const Slots& s) { return normalized<VectorChunk>(s); }
// The read chunk is moved into AgentFinal::from, so it is consumed rather than copied.
PyObject* agent_completion_chunk_to_unary(const Slots& s) {
  return to_unary<AgentChunk, AgentFinal>(s);
}
PyObject* vector_completion_chunk_to_unary(const Slots& s) {
  return to_unary<VectorChunk, VectorFinal>(s);
}
// Read with kFinalRecordRoom; normalize_for_tests runs only if AgentFinal declares it.
PyObject* normalize_agent_completion_for_tests(const Slots& s) { return for_tests<AgentFinal>(s); }
PyObject* normalize_vector_completion_for_tests(const Slots& s) {
  return for_tests<VectorFinal>(s);
}
// A None seed reaches seed_to_bytes as nullopt; an int seed must fit in 64 bits or the
// OverflowError is left set.
PyObject* generate_agent_completion_chunk(const Slots& s) { return generated<AgentChunk>(s); }
PyObject* generate_vector_completion_chunk(const Slots& s) { return generated<VectorChunk>(s); }

}  // namespace pymod

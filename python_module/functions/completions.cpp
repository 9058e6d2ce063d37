// The agent_completion and vector_completion families: merge, normal form,
// final record, test form and seeded random chunk. One template per
// operation, instantiated per family.
#include <optional>
#include <string>

#include "lib/rand/seed.hpp"
#include "lib/rand/unstructured.hpp"
#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "src/agent/completions/response/streaming/agent_completion_chunk.hpp"
#include "src/agent/completions/response/unary/agent_completion.hpp"
#include "src/vector/completions/response/streaming/vector_completion_chunk.hpp"
#include "src/vector/completions/response/unary/vector_completion.hpp"

namespace pymod {

namespace {

template <class Chunk>
PyObject* chunk_merged(const Slots& slots) {
  auto a = from_py<Chunk>(slots[0]);
  if (!a.ok()) return raise_read_error(a.error());
  auto b = from_py<Chunk>(slots[1]);
  if (!b.ok()) return raise_read_error(b.error());
  auto merged = a.value().push(b.value());
  if (!merged.ok()) return raise_value_error(decimal::error_text(merged.error()));
  return to_py(a.value());
}

template <class Chunk>
PyObject* chunk_normalized(const Slots& slots) {
  auto a = from_py<Chunk>(slots[0]);
  if (!a.ok()) return raise_read_error(a.error());
  return to_py(a.value());
}

template <class Chunk, class Final>
PyObject* chunk_to_unary(const Slots& slots) {
  auto a = from_py<Chunk>(slots[0]);
  if (!a.ok()) return raise_read_error(a.error());
  return to_py(Final::from(std::move(a).value()));
}

template <class Final>
PyObject* normalize_for_tests(const Slots& slots) {
  auto a = from_py<Final>(slots[0]);
  if (!a.ok()) return raise_read_error(a.error());
  a.value().normalize_for_tests();
  return to_py(a.value());
}

template <class Chunk>
PyObject* generate_chunk(const Slots& slots) {
  std::optional<int64_t> seed;
  if (!read_seed(slots[0], seed)) return nullptr;
  const auto bytes = rng::seed_to_bytes(seed);
  rng::Unstructured u(bytes);
  auto chunk = Chunk::random(u);
  if (!chunk.ok()) return raise_value_error(rng::error_text(chunk.error()));
  return to_py(chunk.value());
}

using AgentChunk =
    agent::completions::response::streaming::agent_completion_chunk::AgentCompletionChunk;
using AgentFinal = agent::completions::response::unary::agent_completion::AgentCompletion;
using VectorChunk =
    vector::completions::response::streaming::vector_completion_chunk::VectorCompletionChunk;
using VectorFinal = vector::completions::response::unary::vector_completion::VectorCompletion;

}  // namespace

PyObject* agent_completion_chunk_merged(const Slots& s) { return chunk_merged<AgentChunk>(s); }
PyObject* vector_completion_chunk_merged(const Slots& s) { return chunk_merged<VectorChunk>(s); }
PyObject* agent_completion_chunk_normalized(const Slots& s) {
  return chunk_normalized<AgentChunk>(s);
}
PyObject* vector_completion_chunk_normalized(const Slots& s) {
  return chunk_normalized<VectorChunk>(s);
}
PyObject* agent_completion_chunk_to_unary(const Slots& s) {
  return chunk_to_unary<AgentChunk, AgentFinal>(s);
}
PyObject* vector_completion_chunk_to_unary(const Slots& s) {
  return chunk_to_unary<VectorChunk, VectorFinal>(s);
}
PyObject* normalize_agent_completion_for_tests(const Slots& s) {
  return normalize_for_tests<AgentFinal>(s);
}
PyObject* normalize_vector_completion_for_tests(const Slots& s) {
  return normalize_for_tests<VectorFinal>(s);
}
PyObject* generate_agent_completion_chunk(const Slots& s) { return generate_chunk<AgentChunk>(s); }
PyObject* generate_vector_completion_chunk(const Slots& s) {
  return generate_chunk<VectorChunk>(s);
}

}  // namespace pymod

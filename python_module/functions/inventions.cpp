// The function_invention and function_invention_recursive families: merge,
// normal form, final record, test form and seeded random chunk.
#include <optional>
#include <utility>

#include "lib/rand/seed.hpp"
#include "lib/rand/unstructured.hpp"
#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"
#include "src/functions/inventions/recursive/response/unary/function_invention_recursive.hpp"
#include "src/functions/inventions/response/unary/function_invention.hpp"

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

using InventionChunk =
    functions::inventions::response::streaming::function_invention_chunk::FunctionInventionChunk;
using Invention = functions::inventions::response::unary::function_invention::FunctionInvention;
using RecursiveChunk = functions::inventions::recursive::response::streaming::
    function_invention_recursive_chunk::FunctionInventionRecursiveChunk;
using Recursive = functions::inventions::recursive::response::unary::function_invention_recursive::
    FunctionInventionRecursive;

}  // namespace

PyObject* function_invention_chunk_merged(const Slots& s) {
  return chunk_merged<InventionChunk>(s);
}
PyObject* function_invention_chunk_normalized(const Slots& s) {
  return chunk_normalized<InventionChunk>(s);
}
PyObject* function_invention_chunk_to_unary(const Slots& s) {
  return chunk_to_unary<InventionChunk, Invention>(s);
}
PyObject* normalize_function_invention_for_tests(const Slots& s) {
  return normalize_for_tests<Invention>(s);
}
PyObject* generate_function_invention_chunk(const Slots& s) {
  return generate_chunk<InventionChunk>(s);
}

PyObject* function_invention_recursive_chunk_merged(const Slots& s) {
  return chunk_merged<RecursiveChunk>(s);
}
PyObject* function_invention_recursive_chunk_normalized(const Slots& s) {
  return chunk_normalized<RecursiveChunk>(s);
}
PyObject* function_invention_recursive_chunk_to_unary(const Slots& s) {
  return chunk_to_unary<RecursiveChunk, Recursive>(s);
}
PyObject* normalize_function_invention_recursive_for_tests(const Slots& s) {
  return normalize_for_tests<Recursive>(s);
}
PyObject* generate_function_invention_recursive_chunk(const Slots& s) {
  return generate_chunk<RecursiveChunk>(s);
}

}  // namespace pymod

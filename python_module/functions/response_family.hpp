// The five operations of a streamed response family at the Python boundary,
// one template each, instantiated per family by the family's bodies file:
// read the arguments, call the record's operation, write the result.
// Reading, merging and random-construction failures become ValueError with
// their text; the caller's objects are never changed.
#pragma once

#include <optional>
#include <utility>

#include "lib/decimal/decimal.hpp"
#include "lib/rand/seed.hpp"
#include "lib/rand/unstructured.hpp"
#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"

namespace pymod::response_family {

// family_chunk_merged(a, b): `b` merged into `a` by the chunk's push.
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

// family_chunk_normalized(a): the chunk read and written back.
template <class Record>
PyObject* round_trip(const Slots& slots) {
  auto a = from_py<Record>(slots[0]);
  if (!a.ok()) return raise_read_error(a.error());
  return to_py(a.value());
}

// family_chunk_to_unary(a): the final record made from the chunk.
template <class Chunk, class Final>
PyObject* chunk_to_unary(const Slots& slots) {
  auto a = from_py<Chunk>(slots[0]);
  if (!a.ok()) return raise_read_error(a.error());
  return to_py(Final::from(std::move(a).value()));
}

// normalize_family_for_tests(a): the final record in its test form.
template <class Final>
PyObject* normalize_for_tests(const Slots& slots) {
  auto a = from_py<Final>(slots[0]);
  if (!a.ok()) return raise_read_error(a.error());
  a.value().normalize_for_tests();
  return to_py(a.value());
}

// generate_family_chunk(seed=None): a chunk drawn from seed_to_bytes(seed).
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

}  // namespace pymod::response_family

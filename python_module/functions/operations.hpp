// Function bodies by operation, so that a function whose records exist is
// one line of the function table:
//
//   {{"agent_completion_chunk_merged", {"a", "b"}, 2, 2}, "...",
//    &merged<AgentCompletionChunk>},
//
// Each reads its arguments in order (a failure stops the call before the
// next argument is read), runs the record's own operation and writes the
// result with the record's writer; the caller's objects are never changed.
// Reading, merging and drawing failures become ValueError with their text.
// What a record must provide:
//  - merged<C>:           C::push(const C&), returning nothing or a result
//                         whose failure (a sum that overflowed) is reported
//  - normalized<C>:       nothing (read and written back)
//  - to_unary<C, R>:      static R R::from(C&&)
//  - for_tests<R>:        void R::normalize_for_tests(), when R has one;
//                         otherwise R is written back as read
//  - generated<C>:        C's random construction (record::draw<C>)
//  - validated<T, F>:     F(T&&) -> base::Result<U, E>, U written; E's text
//                         from E::display() or a conversion to std::string
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "lib/decimal/decimal.hpp"
#include "lib/rand/seed.hpp"
#include "lib/rand/unstructured.hpp"
#include "lib/record/random.hpp"
#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_sink.hpp"
#include "python_module/py_source.hpp"

namespace pymod {

// Reads one argument as T; nullopt with the reader's ValueError set (or the
// interrupt that ended the read left pending).
template <class T>
std::optional<T> read_arg(PyObject* arg, int room = 0) {
  auto r = from_py<T>(arg, room);
  if (!r.ok()) {
    raise_read_error(r.error());
    return std::nullopt;
  }
  return std::optional<T>(std::move(r).value());
}

// The same, noting the long texts read in `texts` and the dict keys met in
// `keys` (either may be null).
template <class T>
std::optional<T> read_arg(PyObject* arg, TextMemo* texts, KeyMemo* keys) {
  auto r = from_py<T>(arg, texts, keys);
  if (!r.ok()) {
    raise_read_error(r.error());
    return std::nullopt;
  }
  return std::optional<T>(std::move(r).value());
}

// The accumulation's texts are written back as the str objects they were
// read from, or extended from them, rather than decoded again: a merge then
// costs what the later chunk adds, not all that came before it. The few
// distinct key objects of both arguments' many dicts are decoded once each.
template <class C>
PyObject* merged(const Slots& slots) {
  TextMemo texts;
  KeyMemo keys;
  auto a = read_arg<C>(slots[0], &texts, &keys);
  if (!a) return nullptr;
  auto b = read_arg<C>(slots[1], nullptr, &keys);
  if (!b) return nullptr;
  if constexpr (std::is_void_v<decltype(a->push(*b))>) {
    a->push(*b);
  } else {
    auto pushed = a->push(*b);
    if (!pushed.ok()) return raise_value_error(error_text(pushed.error()));
  }
  return to_py(*a, &texts);
}

template <class C>
PyObject* normalized(const Slots& slots) {
  auto a = read_arg<C>(slots[0]);
  if (!a) return nullptr;
  return to_py(*a);
}

template <class C, class R>
PyObject* to_unary(const Slots& slots) {
  auto a = read_arg<C>(slots[0]);
  if (!a) return nullptr;
  return to_py(R::from(std::move(*a)));
}

template <class R>
PyObject* for_tests(const Slots& slots) {
  auto a = read_arg<R>(slots[0], kFinalRecordRoom);
  if (!a) return nullptr;
  if constexpr (requires(R & r) { r.normalize_for_tests(); }) a->normalize_for_tests();
  return to_py(*a);
}

template <class C>
PyObject* generated(const Slots& slots) {
  std::optional<int64_t> seed;
  if (!read_seed(slots[0], seed)) return nullptr;
  const auto bytes = rng::seed_to_bytes(seed);
  rng::Unstructured u(bytes);
  auto drawn = record::draw<C>(u);
  if (!drawn.ok()) return raise_value_error(rng::error_text(drawn.error()));
  return to_py(drawn.value());
}

template <class T, auto Validate>
PyObject* validated(const Slots& slots) {
  auto a = read_arg<T>(slots[0]);
  if (!a) return nullptr;
  auto result = Validate(std::move(*a));
  if (!result.ok()) {
    const auto& e = result.error();
    if constexpr (requires { e.display(); }) {
      return raise_value_error(e.display());
    } else {
      return raise_value_error(std::string(e));
    }
  }
  return to_py(result.value());
}

}  // namespace pymod

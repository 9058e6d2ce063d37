// Function bodies by operation. A response family (a streamed chunk record C
// and the final record R its chunks accumulate to) is one row made by
// response_family<C, R>, from which the function table makes its five
// functions; other bodies use read_arg.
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
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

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

template <class C, class R>
constexpr ResponseFamily response_family(std::string_view name, std::string_view record) {
  return {name, record, &merged<C>, &normalized<C>, &to_unary<C, R>, &for_tests<R>, &generated<C>};
}

}  // namespace pymod

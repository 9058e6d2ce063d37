// Result<T, E>: the value of a fallible operation, either a T or an error E.
//
// Ordinary failures travel as values; exceptions are kept for program faults
// (see fault.hpp). A Result is must-use: ignoring one is a compile warning.
#pragma once

#include <type_traits>
#include <utility>
#include <variant>

#include "lib/base/fault.hpp"

namespace base {

// Wraps an error so that Result's constructor can tell it from a value even
// when T and E are the same type.
template <class E>
struct Err {
  E error;
};
template <class E>
Err<std::decay_t<E>> err(E&& e) {
  return Err<std::decay_t<E>>{std::forward<E>(e)};
}

template <class T, class E>
class [[nodiscard]] Result {
 public:
  // A value that owns resources is taken by reference, so that it is moved
  // once, straight into place; a plain one is copied as it is.
  Result(T value) requires std::is_trivially_copyable_v<T>
      : v_(std::in_place_index<0>, std::move(value)) {}
  Result(T&& value) requires(!std::is_trivially_copyable_v<T>)
      : v_(std::in_place_index<0>, std::move(value)) {}
  Result(const T& value) requires(!std::is_trivially_copyable_v<T>)
      : v_(std::in_place_index<0>, value) {}
  template <class U>
  Result(Err<U> e) : v_(std::in_place_index<1>, std::move(e.error)) {}
  // A value made in place from `args` (with a single argument that converts
  // to T, made by that conversion, so a value returned from it is not moved).
  template <class... A>
  explicit Result(std::in_place_t, A&&... args)
      : v_(std::in_place_index<0>, std::forward<A>(args)...) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Requires: ok().
  T& value() & {
    if (!ok()) QUORUM_FAULT("Result::value() on an error");
    return std::get<0>(v_);
  }
  const T& value() const& {
    if (!ok()) QUORUM_FAULT("Result::value() on an error");
    return std::get<0>(v_);
  }
  T&& value() && {
    if (!ok()) QUORUM_FAULT("Result::value() on an error");
    return std::get<0>(std::move(v_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Requires: !ok().
  E& error() & {
    if (ok()) QUORUM_FAULT("Result::error() on a value");
    return std::get<1>(v_);
  }
  const E& error() const& {
    if (ok()) QUORUM_FAULT("Result::error() on a value");
    return std::get<1>(v_);
  }
  E&& error() && {
    if (ok()) QUORUM_FAULT("Result::error() on a value");
    return std::get<1>(std::move(v_));
  }

 private:
  std::variant<T, E> v_;
};

// Result of an operation that yields nothing but may fail.
struct Unit {};

}  // namespace base

// Propagates the error of a Result-returning expression; binds the value to
// `lhs` on success. Only for use inside functions returning a Result whose
// error type accepts the expression's error.
#define QUORUM_CONCAT_INNER(a, b) a##b
#define QUORUM_CONCAT(a, b) QUORUM_CONCAT_INNER(a, b)
#define QUORUM_TRY_IMPL(tmp, lhs, expr)                      \
  auto tmp = (expr);                                         \
  if (!tmp.ok()) return ::base::err(std::move(tmp).error()); \
  lhs = std::move(tmp).value()
#define QUORUM_TRY(lhs, expr) QUORUM_TRY_IMPL(QUORUM_CONCAT(quorum_try_, __LINE__), lhs, expr)
// As QUORUM_TRY for a Result whose value is not needed.
#define QUORUM_CHECK(expr)                                                               \
  do {                                                                                   \
    auto quorum_check_tmp = (expr);                                                      \
    if (!quorum_check_tmp.ok()) return ::base::err(std::move(quorum_check_tmp).error()); \
  } while (0)

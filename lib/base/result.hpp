// Result<T, E>: the value of a fallible operation, either a T or an error E.
//
// Ordinary failures travel as values; exceptions are kept for program faults
// (see fault.hpp). A Result is must-use: ignoring one is a compile warning.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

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

// Invariant: exactly one of value_ (ok_) and error_ (!ok_) is alive. A flag
// and a union rather than a std::variant: testing and destroying a result
// are then a byte test and, for an error, one destructor, with no visit.
template <class T, class E>
class [[nodiscard]] Result {
  static constexpr bool kTrivial =
      std::is_trivially_copyable_v<T> && std::is_trivially_copyable_v<E> &&
      std::is_trivially_destructible_v<T> && std::is_trivially_destructible_v<E>;

 public:
  // A value that owns resources is taken by reference, so that it is moved
  // once, straight into place; a plain one is copied as it is.
  Result(T value) requires std::is_trivially_copyable_v<T> : ok_(true) {
    std::construct_at(&value_, std::move(value));
  }
  Result(T&& value) requires(!std::is_trivially_copyable_v<T>) : ok_(true) {
    std::construct_at(&value_, std::move(value));
  }
  Result(const T& value) requires(!std::is_trivially_copyable_v<T>) : ok_(true) {
    std::construct_at(&value_, value);
  }
  template <class U>
  Result(Err<U> e) : ok_(false) {
    std::construct_at(&error_, std::move(e.error));
  }
  // A value made in place from `args` (with a single argument that converts
  // to T, made by that conversion, so a value returned from it is not moved).
  template <class... A>
  explicit Result(std::in_place_t, A&&... args) : ok_(true) {
    std::construct_at(&value_, std::forward<A>(args)...);
  }

  Result(const Result& other) requires kTrivial = default;
  Result(const Result& other) requires(!kTrivial) : ok_(other.ok_) {
    if (ok_) {
      std::construct_at(&value_, other.value_);
    } else {
      std::construct_at(&error_, other.error_);
    }
  }
  Result(Result&& other) requires kTrivial = default;
  Result(Result&& other) noexcept(std::is_nothrow_move_constructible_v<T>&&
                                      std::is_nothrow_move_constructible_v<E>) requires(!kTrivial)
      : ok_(other.ok_) {
    if (ok_) {
      std::construct_at(&value_, std::move(other.value_));
    } else {
      std::construct_at(&error_, std::move(other.error_));
    }
  }
  Result& operator=(const Result& other) requires kTrivial = default;
  Result& operator=(const Result& other) requires(!kTrivial) {
    if (this != &other) *this = Result(other);
    return *this;
  }
  Result& operator=(Result&& other) requires kTrivial = default;
  Result& operator=(Result&& other) noexcept(
      std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_constructible_v<E>&&
          std::is_nothrow_move_assignable_v<T>&&
              std::is_nothrow_move_assignable_v<E>) requires(!kTrivial) {
    if (this == &other) return *this;
    if (ok_ == other.ok_) {
      if (ok_) {
        value_ = std::move(other.value_);
      } else {
        error_ = std::move(other.error_);
      }
      return *this;
    }
    // The other side is moved aside first, so that a throwing move leaves
    // this result whole.
    if (other.ok_) {
      T moved(std::move(other.value_));
      destroy();
      std::construct_at(&value_, std::move(moved));
    } else {
      E moved(std::move(other.error_));
      destroy();
      std::construct_at(&error_, std::move(moved));
    }
    ok_ = other.ok_;
    return *this;
  }
  ~Result() requires kTrivial = default;
  ~Result() requires(!kTrivial) { destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok(); }

  // Requires: ok().
  T& value() & {
    if (!ok()) QUORUM_FAULT("Result::value() on an error");
    return value_;
  }
  const T& value() const& {
    if (!ok()) QUORUM_FAULT("Result::value() on an error");
    return value_;
  }
  T&& value() && {
    if (!ok()) QUORUM_FAULT("Result::value() on an error");
    return std::move(value_);
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Requires: !ok().
  E& error() & {
    if (ok()) QUORUM_FAULT("Result::error() on a value");
    return error_;
  }
  const E& error() const& {
    if (ok()) QUORUM_FAULT("Result::error() on a value");
    return error_;
  }
  E&& error() && {
    if (ok()) QUORUM_FAULT("Result::error() on a value");
    return std::move(error_);
  }

 private:
  void destroy() {
    if (ok_) {
      std::destroy_at(&value_);
    } else {
      std::destroy_at(&error_);
    }
  }

  union {
    T value_;
    E error_;
  };
  bool ok_;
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

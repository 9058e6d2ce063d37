// rng::Unstructured: the structured random-instance builder. Record types'
// `random` constructors draw every choice from it, so a record built from
// given bytes is always the same.
//
// The builder views a byte buffer (the caller keeps it alive and unchanged)
// with a read position at each end: numbers, booleans and text come from the
// front, a string's length from the back. Draws:
//  - u32: the next four bytes, little-endian; when fewer remain, all of them
//    as the low bytes (missing bytes count as zero). u16 and u8 likewise with
//    two and one bytes; i32 and f32 reinterpret a u32 draw's bits.
//  - boolean: the lowest bit of the next byte; false when none is left.
//  - choose(n): floor(x * n / 2^32) for one u32 draw x, drawn even when n = 1.
//  - string: see string().
//  - optional(f): a boolean, then f's value when it is true.
//  - list(f): while a drawn boolean is true, one more item from f.
// Once the bytes are used up every draw gives its smallest value (0, false,
// the first choice, "", absent, an empty list) and consumes nothing; lists
// therefore always end, since each continuation boolean consumes a byte while
// any is left.
//
// Recursion guard: a constructor of a type that can contain itself wraps its
// body in with_recursion_guard<Tag>(u, ...). When the buffer is empty on entry
// and a construction of the same Tag that also began on an empty buffer is
// still running on this thread, the construction fails with
// BuildError::kNotEnoughData instead of nesting without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "lib/base/fault.hpp"
#include "lib/base/result.hpp"

namespace rng {

enum class BuildError : uint8_t {
  kNotEnoughData,
};

// "There is not enough underlying raw data to construct an arbitrary instance"
std::string_view error_text(BuildError e);

template <class T>
using BuildResult = base::Result<T, BuildError>;

namespace internal {
template <class R>
struct BuildResultTraits {
  static constexpr bool kIsResult = false;
  using Value = R;
};
template <class T>
struct BuildResultTraits<base::Result<T, BuildError>> {
  static constexpr bool kIsResult = true;
  using Value = T;
};
}  // namespace internal

class Unstructured {
 public:
  // Requires: `data` outlives the builder.
  explicit Unstructured(std::span<const uint8_t> data) : data_(data), back_(data.size()) {}

  bool is_empty() const { return front_ == back_; }
  size_t remaining() const { return back_ - front_; }

  uint32_t u32() { return static_cast<uint32_t>(take_le(4)); }
  uint16_t u16() { return static_cast<uint16_t>(take_le(2)); }
  uint8_t u8() { return static_cast<uint8_t>(take_le(1)); }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  float f32();
  bool boolean() { return (take_le(1) & 1) != 0; }

  // One of n choices, numbered from 0. Requires: n > 0.
  uint32_t choose(uint32_t n) {
    if (n == 0) QUORUM_FAULT("Unstructured::choose: no choices");
    return static_cast<uint32_t>((static_cast<uint64_t>(u32()) * n) >> 32);
  }

  // With R bytes remaining: R = 0 gives "" and consumes nothing; R = 1
  // consumes the byte and gives "". Otherwise a length L is taken off the
  // back: for R up to 256 one byte b, L = b mod R; for R from 257 to 65537 two
  // bytes b1 b2 (in buffer order), L = b1 when R = 257, else
  // (256 b1 + b2) mod (R - 1), unreduced when R = 65537; for longer buffers
  // four bytes read big-endian, L = that mod (R - 3). Then the longest valid
  // UTF-8 prefix of the first L front bytes is consumed and returned.
  std::string string();

  // A boolean; when true, the value drawn by draw(*this), which returns a T
  // or a BuildResult<T>.
  template <class F>
  auto optional(F&& draw) {
    using R = std::invoke_result_t<F&, Unstructured&>;
    using T = typename internal::BuildResultTraits<R>::Value;
    using Out = BuildResult<std::optional<T>>;
    if (!boolean()) return Out(std::optional<T>());
    if constexpr (internal::BuildResultTraits<R>::kIsResult) {
      R r = std::invoke(draw, *this);
      if (!r.ok()) return Out(base::err(r.error()));
      return Out(std::optional<T>(std::move(r).value()));
    } else {
      return Out(std::optional<T>(std::invoke(draw, *this)));
    }
  }

  // Items drawn by draw(*this) while a drawn boolean says continue; the first
  // failing item fails the list.
  template <class F>
  auto list(F&& draw) {
    using R = std::invoke_result_t<F&, Unstructured&>;
    using T = typename internal::BuildResultTraits<R>::Value;
    using Out = BuildResult<std::vector<T>>;
    std::vector<T> items;
    while (boolean()) {
      if constexpr (internal::BuildResultTraits<R>::kIsResult) {
        R r = std::invoke(draw, *this);
        if (!r.ok()) return Out(base::err(r.error()));
        items.push_back(std::move(r).value());
      } else {
        items.push_back(std::invoke(draw, *this));
      }
    }
    return Out(std::move(items));
  }

 private:
  // Up to n (<= 8) bytes from the front as a little-endian number.
  uint64_t take_le(size_t n);

  std::span<const uint8_t> data_;
  size_t front_ = 0;  // next unread byte at the front
  size_t back_;       // one past the last unread byte
};

// The per-thread counter of constructions of Tag that began on an empty
// buffer and are still running.
template <class Tag>
uint32_t& recursion_counter() {
  thread_local uint32_t counter = 0;
  return counter;
}

// Runs build() (returning a BuildResult) under the recursion guard whose
// counter `counter_of` gives (recursion_counter<Tag> for Tag's guard). When
// the buffer still has bytes the counter is neither read nor changed. When it
// is empty and the counter is above 0, fails with kNotEnoughData; otherwise
// the counter is raised for the construction and lowered afterwards, whether
// it succeeded, failed or threw.
template <class F>
auto with_recursion_guard(Unstructured& u, uint32_t& (*counter_of)(), F&& build)
    -> std::invoke_result_t<F&> {
  if (!u.is_empty()) return std::invoke(build);
  uint32_t& counter = counter_of();
  if (counter > 0) return base::err(BuildError::kNotEnoughData);
  struct Lower {
    uint32_t& c;
    ~Lower() { --c; }
  };
  ++counter;
  Lower lower{counter};
  return std::invoke(build);
}
// The same under Tag's recursion guard.
template <class Tag, class F>
auto with_recursion_guard(Unstructured& u, F&& build) -> std::invoke_result_t<F&> {
  return with_recursion_guard(u, &recursion_counter<Tag>, std::forward<F>(build));
}

}  // namespace rng

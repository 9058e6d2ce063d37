// decimal::internal::U256: the unsigned 256-bit scratch integer of the decimal
// arithmetic. Private to lib/decimal.
//
// Every intermediate value of the decimal operations fits in 256 bits: an
// aligned coefficient is below 2^96 * 10^28 < 2^190, a product of two
// coefficients below 2^192, and ten times a remainder below 2^194.
//
// Invariants:
//  1. Limbs are little-endian: w[0] holds the lowest 64 bits.
//  2. No operation wraps silently: a carry out of the top limb is a program
//     fault, since the bounds above rule it out.
#pragma once

#include <array>
#include <cstdint>

#include "lib/base/fault.hpp"

namespace decimal::internal {

using u128 = unsigned __int128;

struct U256 {
  std::array<uint64_t, 4> w{};

  static U256 from_u128(u128 v) {
    U256 r;
    r.w[0] = static_cast<uint64_t>(v);
    r.w[1] = static_cast<uint64_t>(v >> 64);
    return r;
  }

  // The full product of two values below 2^128.
  static U256 product(u128 a, u128 b) {
    const uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
    const uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
    U256 r = from_u128(static_cast<u128>(a0) * b0);
    r.add_shifted(static_cast<u128>(a0) * b1, 1);
    r.add_shifted(static_cast<u128>(a1) * b0, 1);
    r.add_shifted(static_cast<u128>(a1) * b1, 2);
    return r;
  }

  bool is_zero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
  bool is_odd() const { return (w[0] & 1) != 0; }

  // True when the value is below 2^96.
  bool fits_u96() const { return w[3] == 0 && w[2] == 0 && (w[1] >> 32) == 0; }

  // Requires: the value is below 2^128.
  u128 low_u128() const {
    if (w[2] != 0 || w[3] != 0) QUORUM_FAULT("U256 value exceeds 128 bits");
    return (static_cast<u128>(w[1]) << 64) | w[0];
  }

  // this *= m. Requires: the product fits 256 bits.
  void mul_small(uint64_t m) {
    u128 carry = 0;
    for (auto& limb : w) {
      const u128 t = static_cast<u128>(limb) * m + carry;
      limb = static_cast<uint64_t>(t);
      carry = t >> 64;
    }
    if (carry != 0) QUORUM_FAULT("U256 multiplication overflow");
  }

  // this /= d; returns the remainder. Requires: d != 0.
  uint64_t div_small(uint64_t d) {
    u128 rem = 0;
    for (int i = 3; i >= 0; --i) {
      const u128 cur = (rem << 64) | w[i];
      w[i] = static_cast<uint64_t>(cur / d);
      rem = cur % d;
    }
    return static_cast<uint64_t>(rem);
  }

  // this += o. Requires: the sum fits 256 bits.
  void add(const U256& o) {
    uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
      const u128 t = static_cast<u128>(w[i]) + o.w[i] + carry;
      w[i] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    if (carry != 0) QUORUM_FAULT("U256 addition overflow");
  }

  // this -= o. Requires: this >= o.
  void sub(const U256& o) {
    uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
      const uint64_t a = w[i], b = o.w[i];
      const uint64_t d = a - b - borrow;
      borrow = (a < b || (a == b && borrow != 0)) ? 1 : 0;
      w[i] = d;
    }
    if (borrow != 0) QUORUM_FAULT("U256 subtraction underflow");
  }

  friend int compare(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i) {
      if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  // this += v * 2^(64 * limb).
  void add_shifted(u128 v, int limb) {
    U256 t;
    t.w[limb] = static_cast<uint64_t>(v);
    t.w[limb + 1] = static_cast<uint64_t>(v >> 64);
    add(t);
  }
};

inline constexpr auto kPow10U128 = [] {
  std::array<u128, 39> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// 10^n. Requires: 0 <= n <= 38.
inline u128 pow10_u128(int n) { return kPow10U128[static_cast<size_t>(n)]; }

}  // namespace decimal::internal

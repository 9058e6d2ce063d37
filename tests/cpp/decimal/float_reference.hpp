// float_reference: a frozen copy of the float <-> decimal conversions as they
// stood before their common paths were reworked for speed (to_f64 in its
// general 128-bit form). Tests compare the library against it on many floats
// and decimals: every result, refusal and representation must stay the same.
// Not a header of the library: only tests include it.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "lib/decimal/decimal.hpp"

namespace float_reference {

using u128 = unsigned __int128;
using decimal::Decimal;

// Coefficients stay below 2^96. Doubling is allowed only below kHalfLimit, and multiplying by five
// only below kFifthLimit, which is ceil(2^96/5), so that 5c < 2^96.
inline constexpr u128 kLimit = u128{1} << 96;
inline constexpr u128 kHalfLimit = u128{1} << 95;
inline constexpr u128 kFifthLimit = (kLimit + 4) / 5;
// 5^41 is the largest power of five below 2^96.
inline constexpr int kMaxFiveRun = 41;
inline constexpr int kMaxDropped = 29;
inline constexpr int kMaxShortScale = 17;

// p[i] = kBase^i in 128 bits; 10^38 is the largest power of ten that fits.
template <int kBase, int kCount>
constexpr std::array<u128, kCount + 1> powers() {
  std::array<u128, kCount + 1> p{};
  p[0] = 1;
  for (int i = 1; i <= kCount; ++i) p[i] = p[i - 1] * kBase;
  return p;
}
inline constexpr auto kPow5 = powers<5, kMaxFiveRun>();
inline constexpr auto kPow10 = powers<10, 38>();

inline constexpr auto kExactPow10F64 = [] {
  std::array<double, 23> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// b[j] = ceil(2^96/5^j), so c < b[j] guarantees c·5^j < 2^96.
inline constexpr auto kFiveRunBound = [] {
  std::array<u128, kMaxFiveRun + 1> b{};
  for (int j = 0; j <= kMaxFiveRun; ++j) b[j] = (kLimit + kPow5[j] - 1) / kPow5[j];
  return b;
}();

// f[k] is k fives (f[2] = 55). Adding it before dividing by 10^k rounds as if k digits were
// dropped one at a time, each rounded half up.
inline constexpr auto kFives = [] {
  std::array<u128, kMaxDropped + 1> f{};
  for (int k = 1; k <= kMaxDropped; ++k) f[k] = f[k - 1] * 10 + 5;
  return f;
}();

// b[j] = floor((2^52 − 1)/10^j) + 1, so n < b[j] exactly when n·10^j < 2^52; b[0] is 2^52.
inline constexpr auto kShortBelow = [] {
  std::array<uint64_t, 17> b{};
  for (size_t j = 0; j < b.size(); ++j) {
    b[j] = static_cast<uint64_t>(((u128{1} << 52) - 1) / kPow10[j]) + 1;
  }
  return b;
}();

inline double pow10_f64(uint32_t n) {
  if (n < kExactPow10F64.size()) return kExactPow10F64[n];
  double result = 1.0;
  double base = 10.0;
  // Square-and-multiply from 10 for n ≥ 23: n = 25 (binary 11001) gives 10 · 10^8 · 10^16.
  while (true) {
    if (n & 1) result *= base;
    n >>= 1;
    if (n == 0) break;
    base *= base;
  }
  return result;
}

inline int bit_length(u128 v) {
  const auto hi = static_cast<uint64_t>(v >> 64);
  const auto lo = static_cast<uint64_t>(v);
  if (hi != 0) return 128 - std::countl_zero(hi);
  return 64 - std::countl_zero(lo);
}

inline int trailing_zeros(u128 v) {
  const auto lo = static_cast<uint64_t>(v);
  if (lo != 0) return std::countr_zero(lo);
  return 64 + std::countr_zero(static_cast<uint64_t>(v >> 64));
}

// c = 1245, k = 2 gives (1245 + 55)/100 = 13, the same as 1245 → 125 → 13. k must stay within
// kMaxDropped.
inline u128 drop_digits(u128 c, int k) { return (c + kFives[k]) / kPow10[k]; }

// nullopt: the conversion refuses the float.
inline std::optional<Decimal> from_binary(bool negative, uint64_t significand, int exponent,
                                          u128 precision_limit) {
  u128 c = significand;
  int d = exponent;
  // While left runs down, the value stays c · 2^(−left) · 10^(d + left); once left is 0 it is c ·
  // 10^d with d ≤ 0.
  if (exponent < 0) {
    int left = -exponent;
    while (left > 0) {
      int k;
      // Too large to take a five: shift right, dropping low bits, until c is below kFifthLimit.
      // The bit-length guess can be one short, hence the recheck.
      if (c >= kFifthLimit) {
        k = bit_length(c) - bit_length(kFifthLimit);
        if ((c >> k) >= kFifthLimit) ++k;
      } else if ((c & 1) == 0) {
        k = trailing_zeros(c);
      } else {
        // Odd and small: take the longest run of fives that keeps c · 5^j below 2^96, bounded by
        // left and kMaxFiveRun. Each five pairs with a spent two to make a ten.
        int j = 1;
        while (j < left && j < kMaxFiveRun && c < kFiveRunBound[j + 1]) ++j;
        c *= kPow5[j];
        left -= j;
        continue;
      }
      if (k > left) k = left;
      c >>= k;
      d += k;
      left -= k;
    }
  } else if (exponent > 0) {
    // The value stays c · 2^left · 10^(d − left) with left = exponent − i. Doubling lowers d,
    // while the truncating division by five keeps d, since a two and a fifth make a ten.
    for (int i = 0; i < exponent; ++i) {
      const int left = exponent - i;
      if (c < kHalfLimit) {
        c <<= 1;
        --d;
      } else {
        if (2 * d > left) return std::nullopt;
        c /= 5;
      }
    }
  }
  // Only a positive exponent can leave d > 0. Each leftover ten goes into c, and the float is
  // refused once c reaches 2^96.
  while (d > 0) {
    c *= 10;
    --d;
    if (c >= kLimit) return std::nullopt;
  }
  // More than 28 fractional digits: round to scale 28. The result is zero when the value at 29
  // places is below 10 (under 1e−28), or when k − 1 lies past kFives.
  if (d < -28) {
    const int k = -28 - d;
    if (k - 1 >= kMaxDropped || drop_digits(c, k - 1) < 10) return Decimal();
    c = drop_digits(c, k);
    d = -28;
  }
  // Round off the fewest digits that bring c below precision_limit, never past scale 0; the loop
  // test equals drop_digits(c, k) ≥ precision_limit. With limit 2^24, c = 123456789 and d = −10, k
  // = 1 gives 12345679 at d = −9.
  if (d < 0 && c >= precision_limit) {
    int k = 1;
    while (k < -d && c + kFives[k] >= precision_limit * kPow10[k]) ++k;
    c = drop_digits(c, k);
    d += k;
  }
  // Reached only with c below precision_limit, so narrowing to 64 bits keeps its value.
  if (d < 0 && c != 0) {
    auto small = static_cast<uint64_t>(c);
    while (d < 0 && small % 10 == 0) {
      small /= 10;
      ++d;
    }
    c = small;
  }
  return Decimal::from_parts(negative && c != 0, c, static_cast<uint32_t>(-d));
}

// Looks for a scale k and an integer n with n/10^k close to a = m · 2^exponent, judging closeness
// exactly in integers. A nullopt sends from_f64 on to from_binary.
inline std::optional<Decimal> from_short(bool negative, double a, uint64_t m, int exponent) {
  const int shift = -exponent;
  const u128 limit = u128{43} << shift;
  // a < 2^(exponent + 53), so any smaller k leaves a · 10^k below 1; 1233/4096 approximates log10
  // 2. Exponent −82 gives first = (29 · 1233) >> 12 = 8.
  const int first = exponent + 53 < 0 ? (-(exponent + 53) * 1233) >> 12 : 0;
  for (int k = first; k <= kMaxShortScale; ++k) {
    const double scaled = a * kExactPow10F64[k];
    if (scaled >= 0x1p52) break;
    uint64_t n = static_cast<uint64_t>(scaled + 0.5);
    if (n == 0) continue;
    if (n >= kShortBelow[0]) break;
    if (std::fabs(scaled - static_cast<double>(n)) > scaled * 0x1p-48) continue;
    // lhs and rhs are m · 10^k and n · 2^shift, so r = 2^shift · |a · 10^k − n|.
    const u128 lhs = static_cast<u128>(m) * kPow10[k];
    const u128 rhs = static_cast<u128>(n) << shift;
    const u128 r = lhs > rhs ? lhs - rhs : rhs - lhs;
    if ((r >> 64) != 0) continue;
    // j is the most digits that could follow n while n · 10^j < 2^52: the estimate never
    // overshoots and the loop raises it. Together with r < 2^64, this keeps the product in the
    // next test below 2^123.
    int j = ((52 - std::bit_width(n)) * 1233) >> 12;
    while (n < kShortBelow[j + 1]) ++j;
    if (k + j > 28) return std::nullopt;
    // Accept only if |a · 10^k − n| · 10^j < 0.43.
    if (r * 100 * static_cast<uint64_t>(kPow10[j]) >= limit) continue;
    int scale = k;
    while (scale > 0 && n % 10 == 0) {
      n /= 10;
      --scale;
    }
    return Decimal::from_parts(negative, n, static_cast<uint32_t>(scale));
  }
  return std::nullopt;
}

inline std::optional<Decimal> from_f64(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0) return Decimal();
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const uint64_t biased = (bits >> 52) & 0x7FF;
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) return from_binary(negative, fraction, -1074, u128{1} << 52);
  const uint64_t m = fraction | (uint64_t{1} << 52);
  const int exponent = static_cast<int>(biased) - 1075;
  // Only exponents from −82 to −3 try the short form first.
  if (exponent >= -82 && exponent <= -3) {
    if (auto d = from_short(negative, std::fabs(x), m, exponent)) return d;
  }
  return from_binary(negative, m, exponent, u128{1} << 52);
}

inline std::optional<Decimal> from_f32(float x) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0) return Decimal();
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  const bool negative = (bits >> 31) != 0;
  const uint32_t biased = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & ((uint32_t{1} << 23) - 1);
  // Same split for float: bias 150, hidden bit 2^23 and precision limit 2^24, with no short form.
  if (biased == 0) return from_binary(negative, fraction, -149, u128{1} << 24);
  return from_binary(negative, fraction | (uint32_t{1} << 23), static_cast<int>(biased) - 150,
                     u128{1} << 24);
}

inline double to_f64(const Decimal& d) {
  const u128 c = d.coefficient();
  const uint32_t scale = d.scale();
  if (scale == 0) {
    const double mag = static_cast<double>(c);
    return d.negative() && c != 0 ? -mag : mag;
  }
  // Whole and fractional parts convert separately, and a nonzero fraction is rebuilt by rounding
  // (q + f) · 10^scale and dividing. For c = 12345 at scale 2: q = 123, f = 0.45, and
  // round(12345)/100 = 123.45.
  const u128 p = kPow10[scale];
  const double q = static_cast<double>(c / p);
  const double f = static_cast<double>(c % p) / static_cast<double>(p);
  double mag;
  if (f == 0) {
    mag = q;
  } else {
    const double t = pow10_f64(scale);
    mag = std::round((f + q) * t) / t;
  }
  return d.negative() ? -mag : mag;
}

}  // namespace float_reference

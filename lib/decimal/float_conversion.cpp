// The system's fixed conversions between binary floats and decimals.
//
// These are not correctly rounded conversions and must not become so: every
// decimal read from a float and every decimal written as a float goes through
// them, and their results (digit-by-digit half-up rounding, the precision cap
// of the float's own significand, the float arithmetic of to_f64) are part of
// the system's observable output.
#include <array>
#include <bit>
#include <cmath>
#include <optional>

#include "lib/decimal/decimal.hpp"
#include "lib/decimal/wide.hpp"

namespace decimal {

using internal::pow10_u128;
using internal::u128;

namespace {

constexpr u128 kLimit = static_cast<u128>(1) << 96;
constexpr u128 kHalfLimit = static_cast<u128>(1) << 95;
// The least coefficient whose fivefold reaches 2^96.
constexpr u128 kFifthLimit = (kLimit + 4) / 5;

constexpr auto kExactPow10F64 = [] {
  std::array<double, 23> p{};
  p[0] = 1;
  for (size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// Ten to the power n in 64-bit floats, by binary exponentiation (squaring the
// base, multiplying in the set bits from the lowest up).
double pow10_f64(uint32_t n) {
  // Up to 10^22 every product is exact: the power itself.
  if (n < kExactPow10F64.size()) return kExactPow10F64[n];
  double result = 1.0;
  double base = 10.0;
  while (true) {
    if (n & 1) result *= base;
    n >>= 1;
    if (n == 0) break;
    base *= base;
  }
  return result;
}

int bit_length(u128 v) {
  const auto hi = static_cast<uint64_t>(v >> 64);
  const auto lo = static_cast<uint64_t>(v);
  if (hi != 0) return 128 - std::countl_zero(hi);
  return 64 - std::countl_zero(lo);
}

int trailing_zeros(u128 v) {
  const auto lo = static_cast<uint64_t>(v);
  if (lo != 0) return std::countr_zero(lo);
  return 64 + std::countr_zero(static_cast<uint64_t>(v >> 64));
}

// Powers of five and ten that the runs below take at once.
constexpr int kMaxFiveRun = 41;  // 5^41 < 2^96 <= 5^42
constexpr int kMaxDropped = 29;  // 10^29 > 2^96 + 5 * (10^29 - 1) / 9 > 10^28

template <int kBase, int kCount>
constexpr std::array<u128, kCount + 1> powers() {
  std::array<u128, kCount + 1> p{};
  p[0] = 1;
  for (int i = 1; i <= kCount; ++i) p[i] = p[i - 1] * kBase;
  return p;
}
constexpr auto kPow5 = powers<5, kMaxFiveRun>();
constexpr auto kPow10 = powers<10, kMaxDropped>();

// kFiveRunBound[j] = ceil(2^96 / 5^j): c * 5^j < 2^96 exactly when c is below it.
constexpr auto kFiveRunBound = [] {
  std::array<u128, kMaxFiveRun + 1> b{};
  for (int j = 0; j <= kMaxFiveRun; ++j) b[j] = (kLimit + kPow5[j] - 1) / kPow5[j];
  return b;
}();

// kFives[k] = 55...5 (k fives) = 5 * (10^k - 1) / 9.
constexpr auto kFives = [] {
  std::array<u128, kMaxDropped + 1> f{};
  for (int k = 1; k <= kMaxDropped; ++k) f[k] = f[k - 1] * 10 + 5;
  return f;
}();

// The last k digits dropped one at a time, each step rounding half up:
// one step is floor((c + 5) / 10), and k of them nest into
// floor((c + 55...5) / 10^k). Requires: k <= kMaxDropped, c < 2^96.
u128 drop_digits(u128 c, int k) { return (c + kFives[k]) / kPow10[k]; }

// The largest scale of a short decimal: m * 10^17 stays below 2^111.
constexpr int kMaxShortScale = 17;

// kShortBelow[j] = floor((2^52 - 1) / 10^j) + 1: n * 10^j < 2^52 exactly
// when n is below it. Ends with 1, below every n >= 1.
constexpr auto kShortBelow = [] {
  std::array<uint64_t, 17> b{};
  for (size_t j = 0; j < b.size(); ++j) {
    b[j] = static_cast<uint64_t>(((u128{1} << 52) - 1) / kPow10[j]) + 1;
  }
  return b;
}();
static_assert(kShortBelow[16] == 1);

// The conversion of a = |x| = m * 2^exponent, -82 <= exponent <= -3 (so 2^-30 <=
// a < 2^50), when a lies close to a decimal S = n / 10^k with k <= 17: S
// with trailing zeros gone. Absent when no such S is found; the caller then
// takes the steps. Floats read from JSON or written by people are mostly
// the nearest float to such a decimal.
//
// Why the steps give S: let j be the largest with n * 10^j < 2^52 and
// s = k + j (at most 28 in this range), and require |a - S| * 10^s < 0.43.
//  - The expansion keeps a to within 2^-86 of itself (each of at most 82
//    halvings of an odd c drops less than 2^-93 of it).
//  - Dropping digits one at a time, each rounding half up, rounds up exactly
//    when the dropped part is at least 0.44..45 of a unit, above 4/9: so at
//    scale s the digits kept are those of S, n * 10^j < 2^52.
//  - At scale s + 1, S * 10^(s+1) is a multiple of ten at or above 2^52, so
//    at least 2^52 + 4, and a lies within 4.3 units of it: the digits kept
//    there are at least 2^52. The precision step therefore stops at scale s.
//  - An expansion with at most s places is S itself: both are whole at
//    scale s and less than a unit apart.
// Requires: a = m * 2^exponent, m < 2^53, -82 <= exponent <= -3.
std::optional<Decimal> from_short(bool negative, double a, uint64_t m, int exponent) {
  const int shift = -exponent;
  const u128 limit = u128{43} << shift;  // 0.43 in units of 2^exponent, times 100
  // a < 2^(exponent + 53), so below k0 = floor(-(exponent + 53) * log10(2))
  // (1233 / 4096 is a little under log10(2)) a * 10^k stays under 0.1 and
  // keeps no digit: those scales are passed over at once.
  const int first = exponent + 53 < 0 ? (-(exponent + 53) * 1233) >> 12 : 0;
  for (int k = first; k <= kMaxShortScale; ++k) {
    const double scaled = a * kExactPow10F64[k];
    if (scaled >= 0x1p52) break;
    uint64_t n = static_cast<uint64_t>(scaled + 0.5);
    if (n == 0) continue;
    if (n >= kShortBelow[0]) break;
    // A cheap look first: success needs |a * 10^k - n| below 4.3 * n * 2^-52,
    // and the float product is within scaled * 2^-53 of a * 10^k.
    if (std::fabs(scaled - static_cast<double>(n)) > scaled * 0x1p-48) continue;
    // |a - S| * 10^k * 2^-exponent, exactly; both terms are below 2^111.
    const u128 lhs = static_cast<u128>(m) * kPow10[k];
    const u128 rhs = static_cast<u128>(n) << shift;
    const u128 r = lhs > rhs ? lhs - rhs : rhs - lhs;
    if ((r >> 64) != 0) continue;
    // 52 - bit_width(n) times a little under log10(2) bounds j from below.
    int j = ((52 - std::bit_width(n)) * 1233) >> 12;
    while (n < kShortBelow[j + 1]) ++j;
    if (k + j > static_cast<int>(Decimal::kMaxScale)) return std::nullopt;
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

}  // namespace

// From (-1)^negative * significand * 2^exponent, significand below 2^53.
//
// The conversion is defined step by step: each factor 1/2 of a negative
// exponent is an exact halving of an even c, or a factor 5 with one more
// decimal place, or, when c * 5 would reach 2^96, a halving that drops the
// lowest bit; then digits are dropped one at a time, each rounding half up,
// down to 28 places and below the precision limit; then trailing zeros go.
// Runs of like steps are taken at once below, with the same results.
Result<Decimal> Decimal::from_binary(bool negative, uint64_t significand, int exponent,
                                     u128 precision_limit) {
  u128 c = significand;
  int d = exponent;
  if (exponent < 0) {
    int left = -exponent;  // c stays at least 1 throughout
    while (left > 0) {
      int k;
      if (c >= kFifthLimit) {
        // Every step halves until c * 5 fits again.
        k = bit_length(c) - bit_length(kFifthLimit);
        if ((c >> k) >= kFifthLimit) ++k;
      } else if ((c & 1) == 0) {
        k = trailing_zeros(c);
      } else {
        // An odd c stays odd when multiplied by 5: the steps multiply while
        // the product stays below 2^96.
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
    for (int i = 0; i < exponent; ++i) {
      const int left = exponent - i;  // repetitions left, this one included
      if (c < kHalfLimit) {
        c <<= 1;
        --d;
      } else {
        if (2 * d > left) return base::err(Error::kConversion);
        c /= 5;
      }
    }
  }
  while (d > 0) {
    c *= 10;
    --d;
    if (c >= kLimit) return base::err(Error::kConversion);
  }
  if (d < -static_cast<int>(kMaxScale)) {
    // Down to 28 places; zero as soon as a step would leave no digit, that
    // is when fewer than two digits are left before the last step.
    const int k = -static_cast<int>(kMaxScale) - d;
    if (k - 1 >= kMaxDropped || drop_digits(c, k - 1) < 10) return Decimal();
    c = drop_digits(c, k);
    d = -static_cast<int>(kMaxScale);
  }
  if (d < 0 && c >= precision_limit) {
    // The fewest dropped digits that bring c below the limit, at most -d.
    int k = 1;
    while (k < -d && c + kFives[k] >= precision_limit * kPow10[k]) ++k;
    c = drop_digits(c, k);
    d += k;
  }
  if (d < 0 && c != 0) {
    // Below the precision limit (at most 2^52) here: 64-bit steps.
    auto small = static_cast<uint64_t>(c);
    while (d < 0 && small % 10 == 0) {
      small /= 10;
      ++d;
    }
    c = small;
  }
  return Decimal(negative && c != 0, c, static_cast<uint32_t>(-d));
}

Result<Decimal> Decimal::from_f64(double x) {
  if (!std::isfinite(x)) return base::err(Error::kConversion);
  if (x == 0) return Decimal();
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const uint64_t biased = (bits >> 52) & 0x7FF;
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (biased == 0) return from_binary(negative, fraction, -1074, u128{1} << 52);
  const uint64_t m = fraction | (uint64_t{1} << 52);
  const int exponent = static_cast<int>(biased) - 1075;
  if (exponent >= -82 && exponent <= -3) {
    if (auto d = from_short(negative, std::fabs(x), m, exponent)) return *d;
  }
  return from_binary(negative, m, exponent, u128{1} << 52);
}

Result<Decimal> Decimal::from_f32(float x) {
  if (!std::isfinite(x)) return base::err(Error::kConversion);
  if (x == 0) return Decimal();
  const uint32_t bits = std::bit_cast<uint32_t>(x);
  const bool negative = (bits >> 31) != 0;
  const uint32_t biased = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & ((uint32_t{1} << 23) - 1);
  if (biased == 0) return from_binary(negative, fraction, -149, u128{1} << 24);
  return from_binary(negative, fraction | (uint32_t{1} << 23), static_cast<int>(biased) - 150,
                     u128{1} << 24);
}

double Decimal::to_f64() const {
  const u128 c = coefficient();
  if (scale_ == 0) {
    const double mag = static_cast<double>(c);
    return negative_ && c != 0 ? -mag : mag;
  }
  double q;
  double f;
  if (hi_ == 0 && scale_ <= 19) {
    // The same quotient and fraction in 64 bits: each conversion to double
    // rounds the same integer to nearest either way.
    const auto p = static_cast<uint64_t>(pow10_u128(static_cast<int>(scale_)));
    q = static_cast<double>(lo_ / p);
    f = static_cast<double>(lo_ % p) / static_cast<double>(p);
  } else {
    const u128 p = pow10_u128(static_cast<int>(scale_));
    q = static_cast<double>(c / p);
    f = static_cast<double>(c % p) / static_cast<double>(p);
  }
  double mag;
  if (f == 0) {
    mag = q;
  } else {
    const double t = pow10_f64(scale_);
    mag = std::round((f + q) * t) / t;
  }
  return negative_ ? -mag : mag;
}

}  // namespace decimal

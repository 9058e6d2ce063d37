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

// Ten to the power n in 64-bit floats, by binary exponentiation (squaring the
// base, multiplying in the set bits from the lowest up).
double pow10_f64(uint32_t n) {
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
  return from_binary(negative, fraction | (uint64_t{1} << 52), static_cast<int>(biased) - 1075,
                     u128{1} << 52);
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
  const u128 p = pow10_u128(static_cast<int>(scale_));
  const u128 q = c / p;
  const double f = static_cast<double>(c % p) / static_cast<double>(p);
  double mag;
  if (f == 0) {
    mag = static_cast<double>(q);
  } else {
    const double t = pow10_f64(scale_);
    mag = std::round((f + static_cast<double>(q)) * t) / t;
  }
  return negative_ ? -mag : mag;
}

}  // namespace decimal

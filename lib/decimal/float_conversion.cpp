// The system's fixed conversions between binary floats and decimals.
//
// These are not correctly rounded conversions and must not become so: every
// decimal read from a float and every decimal written as a float goes through
// them, and their results (digit-by-digit half-up rounding, the precision cap
// of the float's own significand, the float arithmetic of to_f64) are part of
// the system's observable output.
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

// v /= 10, returning the remainder: three 64-bit divisions by a constant,
// which compile to multiplications, instead of a 128-bit library division.
unsigned div10(u128& v) {
  const auto hi = static_cast<uint64_t>(v >> 64);
  const auto lo = static_cast<uint64_t>(v);
  const uint64_t q_hi = hi / 10;
  const uint64_t mid = ((hi % 10) << 32) | (lo >> 32);
  const uint64_t q_mid = mid / 10;  // below 2^32, as mid < 10 * 2^32
  const uint64_t low = ((mid % 10) << 32) | (lo & 0xFFFFFFFFu);
  const uint64_t q_low = low / 10;
  v = (static_cast<u128>(q_hi) << 64) | (q_mid << 32) | q_low;
  return static_cast<unsigned>(low % 10);
}

}  // namespace

// From (-1)^negative * significand * 2^exponent, significand below 2^53.
Result<Decimal> Decimal::from_binary(bool negative, uint64_t significand, int exponent,
                                     u128 precision_limit) {
  u128 c = significand;
  int d = exponent;
  if (exponent < 0) {
    // Each factor 1/2 becomes either an exact halving of an even c, or a
    // factor 5 with one more decimal place, or, when c * 5 would reach
    // 2^96, a halving that drops the lowest bit. Runs of halvings are taken
    // at once; c stays at least 1 throughout.
    int left = -exponent;
    while (left > 0) {
      int k;
      if (c >= kFifthLimit) {
        // Every step halves until c * 5 fits again.
        k = bit_length(c) - bit_length(kFifthLimit);
        if ((c >> k) >= kFifthLimit) ++k;
      } else if ((c & 1) == 0) {
        k = trailing_zeros(c);
      } else {
        c *= 5;  // c < 2^96 / 5
        --left;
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
  while (d < -static_cast<int>(kMaxScale)) {
    const unsigned digit = div10(c);
    ++d;
    if (c == 0) return Decimal();
    if (digit >= 5) ++c;
  }
  while (d < 0 && c >= precision_limit) {
    const unsigned digit = div10(c);
    if (digit >= 5) ++c;
    ++d;
  }
  while (d < 0 && c != 0) {
    u128 q = c;
    if (div10(q) != 0) break;
    c = q;
    ++d;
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

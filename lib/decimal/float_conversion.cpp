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

using internal::kPow10U128;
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

// Below 2^-95 a float keeps no digit at 28 places: a * 10^29 is below 2.53,
// so its digits kept at 29 places (rounding adds less than 0.56) are below
// 10, and dropping the 29th place leaves 0. Biased exponents below this hold
// only such floats.
constexpr uint64_t kZeroBelowBiased = 1023 - 95;

// The largest shift (-exponent) of a normal float at or above 2^-95.
constexpr int kMaxNearShift = 52 + 95;

// kNearScale[shift]: for a = m * 2^-shift (2^52 <= m < 2^53), the scale s at
// which 2^52 / 10 <= a * 10^s < 2^52, as `scale` when m is below `split` and
// one less from there on; capped at 28, where a * 10^28 may be smaller.
struct NearScale {
  uint8_t scale;
  uint64_t split;
};
constexpr auto kNearScale = [] {
  std::array<NearScale, kMaxNearShift + 1> t{};
  for (int shift = 1; shift <= kMaxNearShift; ++shift) {
    // s0: the largest s with 10^s <= 2^shift, so a * 10^s0 lies in
    // (2^52 / 10, 2^53); it is below 2^52 exactly when
    // m * 5^s0 < 2^(52 + shift - s0).
    int s0 = 29;  // 2^100 > 10^30
    if (shift < 100) {
      s0 = 0;
      while (kPow10U128[s0 + 1] <= (u128{1} << shift)) ++s0;
    }
    if (s0 > static_cast<int>(Decimal::kMaxScale)) {
      t[shift] = {static_cast<uint8_t>(Decimal::kMaxScale), ~uint64_t{0}};
      continue;
    }
    const u128 top = u128{1} << (52 + shift - s0);
    const u128 five = kPow10U128[s0] >> s0;  // 5^s0
    const u128 split = (top + five - 1) / five;
    t[shift] = {static_cast<uint8_t>(s0),
                split > ~uint64_t{0} ? ~uint64_t{0} : static_cast<uint64_t>(split)};
  }
  return t;
}();

// The inverse of v modulo 2^64 (v odd), by Newton's iteration.
constexpr uint64_t inverse_mod_2_64(uint64_t v) {
  uint64_t x = v;  // correct to 3 bits; each step doubles them
  for (int i = 0; i < 5; ++i) x *= 2 - v * x;
  return x;
}

// n without its trailing decimal zeros; z counts them. Requires: n < 10^16
// (so at most 15 zeros: one step each of 8, 4, 2 and 1).
//
// n is a multiple of 10^k exactly when y = n * 5^-k (mod 2^64), rotated right
// by k bits, is at most (2^64 - 1) / 10^k; it is then n / 10^k. Multiplying by
// 5^-k is a bijection modulo 2^64 that maps the multiples of 5^k, and only
// those, onto 0 ..= (2^64 - 1) / 5^k; the rotation keeps a y whose low k
// bits are zero as y / 2^k and sends every other y to 2^(64 - k) or more.
template <int kDigits>
void take_zeros(uint64_t& n, int& z) {
  constexpr uint64_t kTen = static_cast<uint64_t>(kPow10U128[kDigits]);
  constexpr uint64_t kInverse = inverse_mod_2_64(kTen >> kDigits);
  const uint64_t q = std::rotr(n * kInverse, kDigits);
  if (q <= ~uint64_t{0} / kTen) {
    n = q;
    z += kDigits;
  }
}
int strip_zeros(uint64_t& n) {
  int z = 0;
  take_zeros<8>(n, z);
  take_zeros<4>(n, z);
  take_zeros<2>(n, z);
  take_zeros<1>(n, z);
  return z;
}

struct Digits {
  uint64_t coefficient;
  uint32_t scale;
};

// Where the digits kept at a scale s round, for a * 10^s = W + F / 2^b with
// W whole and 0 <= F < 2^b, 1 <= b <= 63: down when F < down_below, that is
// when F / 2^b < 4/9 - 2^-30; up when F >= up_from, F / 2^b >= 4/9 + 2^-30.
struct RoundBounds {
  uint64_t down_below;
  uint64_t up_from;
};
constexpr auto kRoundBounds = [] {
  std::array<RoundBounds, 64> t{};
  constexpr auto ceil_div = [](u128 n, u128 d) { return static_cast<uint64_t>((n + d - 1) / d); };
  for (int b = 1; b < 64; ++b) {
    const u128 unit = u128{1} << b;
    t[static_cast<size_t>(b)] = {ceil_div(((u128{4} << 30) - 9) * unit, u128{9} << 30),
                                 ceil_div(((u128{4} << 30) + 9) * unit, u128{9} << 30)};
  }
  return t;
}();

// The conversion of a = m * 2^-shift (2^52 <= m < 2^53, 1 <= shift <= 147)
// from a * 10^s at the scale s of kNearScale, computed exactly: its whole
// part W, rounded up when its fraction is at least 4/9 + 2^-30 and kept
// when it is below 4/9 - 2^-30, with trailing zeros gone (none below scale
// 0). Absent when the fraction lies between (about two floats in a billion)
// or the digits fall outside the bounds below; the caller then takes the
// steps.
//
// Why the steps give that result, R. The expansion (step 2) is a value V
// with |V - a| < a * 2^-85: a halving that drops a bit happens only to an odd
// c >= 2^96 / 5 > 2^93, so each of at most 147 drops loses less than 2^-93
// of the value. Let Y = V * 10^s; as a * 10^s < 2^52, |Y - a * 10^s| is
// below 2^-33 (and below 2^-32 after the lowest bits of a * 10^s are dropped
// to bring b under 64).
//  - Dropping the k > 0 places that Y has beyond the point one at a time,
//    each rounding half up, is floor((c + 55...5) / 10^k): it rounds up
//    exactly when those places, as a whole number j, reach 44...45 = (4 *
//    10^k + 5) / 9, the first multiple of 9 above 4 * 10^k; that is, when
//    9j > 4 * 10^k, when the fraction of Y is above 4/9. A fraction of
//    a * 10^s below 4/9 - 2^-30 therefore keeps W (a Y just below W rounds up
//    to W as well), and one of 4/9 + 2^-30 or more gives W + 1 (as does a Y that
//    already reached W + 1). A Y with no places beyond the point is R
//    itself: steps 5 and 6 leave it, and a * 10^s, within 2^-32 of it,
//    gives W = Y or W + 1 = Y.
//  - s < 28: R >= 450359962737051, so 10 R >= 2^52 + 14, and Y * 10 is at
//    least 10 R - 5.6: the digits kept at scale s + 1 are at least 2^52, and
//    so at every larger scale (a value at or above 2^52 cannot come from one
//    below it). Step 6 therefore stops at scale s, with R < 2^52.
//  - s = 28 (smaller floats): R >= 2 puts Y * 10 above 14, so step 5 never
//    reaches zero and keeps R; R < 2^52 ends step 6 at once.
//  - Step 7 strips the trailing zeros, not past scale 0.
std::optional<Digits> from_near(uint64_t m, int shift) {
  const NearScale& near = kNearScale[static_cast<size_t>(shift)];
  const int s = near.scale - (m >= near.split ? 1 : 0);
  int b = shift - s;  // a * 10^s = m * 5^s / 2^b, b >= 1
  u128 p = static_cast<u128>(m) * kPow5[static_cast<size_t>(s)];
  if (b > 63) [[unlikely]] {
    // Floats below about 2^-39: the bits dropped are below 2^-63.
    p >>= b - 63;
    b = 63;
  }
  const auto lo = static_cast<uint64_t>(p);
  const uint64_t whole = (static_cast<uint64_t>(p >> 64) << (64 - b)) | (lo >> b);
  const uint64_t fraction = lo & ((uint64_t{1} << b) - 1);
  const RoundBounds& bounds = kRoundBounds[static_cast<size_t>(b)];
  uint64_t n;
  if (fraction < bounds.down_below) {
    n = whole;
  } else if (fraction >= bounds.up_from) {
    n = whole + 1;
  } else {
    return std::nullopt;
  }
  constexpr uint64_t kLeast = (((uint64_t{1} << 52) + 14) / 10);  // 450359962737051
  if (n >= (uint64_t{1} << 52) || n < (s < static_cast<int>(Decimal::kMaxScale) ? kLeast : 2)) {
    return std::nullopt;
  }
  uint64_t c = n;
  int scale = s - strip_zeros(c);
  // Zeros beyond the point stay: a whole R * 10^-s is R / 10^s at scale 0.
  if (scale < 0) [[unlikely]] {
    c *= static_cast<uint64_t>(kPow10U128[-scale]);
    scale = 0;
  }
  return Digits{c, static_cast<uint32_t>(scale)};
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
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const uint64_t biased = (bits >> 52) & 0x7FF;
  if (biased == 0x7FF) return base::err(Error::kConversion);  // NaN, the infinities
  // Zeros, subnormals and every float below 2^-95 give 0.
  if (biased < kZeroBelowBiased) return Decimal();
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int exponent = static_cast<int>(biased) - 1075;
  if (exponent >= 0) {
    // Below 2^96 every step doubles (c stays below 2^95 before each): the
    // float's own integer value.
    if (exponent <= 43) return Decimal(negative, static_cast<u128>(m) << exponent, 0);
    return from_binary(negative, m, exponent, u128{1} << 52);
  }
  const int shift = -exponent;
  // A whole float: every step halves an even c, down to its integer value.
  if (shift <= 52 && (m & ((uint64_t{1} << shift) - 1)) == 0) {
    return Decimal(negative, m >> shift, 0);
  }
  if (auto d = from_near(m, shift)) return Decimal(negative, d->coefficient, d->scale);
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

namespace {

// std::round of v (halves away from zero) for a finite v >= 0, without the
// library call: below 2^52 the whole part i = trunc(v) and v - i are exact,
// and at or above 2^52 every float is whole.
double round_half_away(double v) {
  if (!(v < 0x1p52)) return v;
  const auto whole = static_cast<int64_t>(v);
  return static_cast<double>(whole + (v - static_cast<double>(whole) >= 0.5 ? 1 : 0));
}

// to_f64 of a coefficient of 64 bits or more, or of a scale above 18.
[[gnu::noinline]] double wide_to_f64(u128 c, uint32_t scale, bool negative) {
  if (scale == 0) {
    const double mag = static_cast<double>(c);
    return negative && c != 0 ? -mag : mag;
  }
  const u128 p = pow10_u128(static_cast<int>(scale));
  const double q = static_cast<double>(c / p);
  const double f = static_cast<double>(c % p) / static_cast<double>(p);
  double mag;
  if (f == 0) {
    mag = q;
  } else {
    const double t = pow10_f64(scale);
    mag = round_half_away((f + q) * t) / t;
  }
  return negative ? -mag : mag;
}

}  // namespace

double Decimal::to_f64() const {
  if (hi_ != 0 || scale_ > 18) return wide_to_f64(coefficient(), scale_, negative_);
  // The steps of wide_to_f64 on 64 bits. A whole coefficient below 2^64
  // rounds to the same float from 64 bits. With a scale, q < 2^64 / 10 and
  // the remainder < 10^18 both fit 63 bits, so the signed conversions round
  // the same integers to nearest; 10^scale is exact in a float (up to 10^22),
  // so it serves both as the divisor's float and as T; and a zero remainder
  // is a zero fraction.
  if (scale_ == 0) {
    const auto mag = static_cast<double>(lo_);
    return negative_ && lo_ != 0 ? -mag : mag;
  }
  const auto p = static_cast<uint64_t>(kPow10[scale_]);
  const auto q = static_cast<double>(static_cast<int64_t>(lo_ / p));
  const uint64_t rem = lo_ % p;
  double mag = q;
  if (rem != 0) {
    const double t = kExactPow10F64[scale_];
    const double f = static_cast<double>(static_cast<int64_t>(rem)) / t;
    mag = round_half_away((f + q) * t) / t;
  }
  return negative_ ? -mag : mag;
}

}  // namespace decimal

// decimal::Decimal: an exact decimal number with a sign, an unsigned 96-bit
// integer coefficient and a scale from 0 to 28; its value is
// (-1)^sign * coefficient / 10^scale.
//
// Decimals are small values (16 bytes), copied freely. Arithmetic is exact
// where the exact result is representable; otherwise the result keeps as many
// fraction digits as fit (at most 28, with the coefficient below 2^96), rounded
// half to even. A result whose integral part needs more than 96 bits is an
// ordinary error, never undefined behaviour.
//
// Invariants:
//  1. coefficient() < 2^96 and scale() <= 28.
//  2. The representation keeps its scale: 1.0 and 1 are different
//     representations of equal values (operator== compares values; use
//     same_representation() to compare representations).
//  3. A zero produced by arithmetic or by the float conversions never has its
//     sign set. A sign-set zero comes only from from_parts() or parse(), and
//     only matters to to_f64() (it gives -0.0 when the scale is above 0).
//
// The float conversions are fixed by the system (every decimal read from a
// float and every decimal written as a float goes through them) and follow
// their algorithms step by step, including their digit-by-digit rounding; do
// not replace them with "better" conversions.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base/result.hpp"

namespace decimal {

// The failures of decimal operations. Texts come from error_text().
enum class Error : uint8_t {
  kConversion,              // a float that the conversion refuses
  kAdditionOverflow,        // |a + b| leaves the range
  kSubtractionOverflow,     // |a - b| leaves the range
  kMultiplicationOverflow,  // |a * b| leaves the range
  kDivisionOverflow,        // |a / b| leaves the range
  kDivisionByZero,
  kInvalidText,  // parse(): not a plain decimal text within range
};

// "Error while converting to Decimal", "Addition overflowed", ...
std::string_view error_text(Error e);

template <class T>
using Result = base::Result<T, Error>;

class Decimal {
 public:
  static constexpr uint32_t kMaxScale = 28;

  // Zero, scale 0.
  constexpr Decimal() = default;

  static Decimal from_i64(int64_t v);
  static Decimal from_u64(uint64_t v);
  // Absent when coefficient >= 2^96 or scale > 28.
  static std::optional<Decimal> from_parts(bool negative, unsigned __int128 coefficient,
                                           uint32_t scale);

  // The system's float-to-decimal conversion of a 64-bit float; refuses NaN,
  // the infinities and magnitudes of 2^96 or more (Error::kConversion).
  static Result<Decimal> from_f64(double x);
  // The same conversion for a 32-bit float, on its own 24-bit significand and
  // keeping at most the float's own precision (0.1f gives 0.1).
  static Result<Decimal> from_f32(float x);
  // The system's decimal-to-float conversion.
  double to_f64() const;

  // Plain text: optional "-", integral digits, then "." and exactly scale()
  // fraction digits when the scale is above 0 ("0.1", "-12.500", "0").
  // Zero is written without a sign.
  std::string to_string() const;
  // Reads the plain text form: ["-"] digits ["." digits], at most 28 fraction
  // digits and a coefficient below 2^96; anything else is kInvalidText.
  static Result<Decimal> parse(std::string_view text);

  bool negative() const { return negative_; }
  uint32_t scale() const { return scale_; }
  unsigned __int128 coefficient() const {
    return (static_cast<unsigned __int128>(hi_) << 64) | lo_;
  }
  bool is_zero() const { return lo_ == 0 && hi_ == 0; }

  Decimal abs() const;
  Decimal negated() const;

  Result<Decimal> add(const Decimal& o) const;
  Result<Decimal> sub(const Decimal& o) const;
  Result<Decimal> mul(const Decimal& o) const;
  // Keeps the exact quotient when it has at most 28 fraction digits (with the
  // scale a.scale() - b.scale() when that is exact and not negative);
  // otherwise as many fraction digits as fit, rounded half to even.
  Result<Decimal> div(const Decimal& o) const;

  // Exact comparison of values across scales; -0 == 0.
  friend std::weak_ordering operator<=>(const Decimal& a, const Decimal& b);
  friend bool operator==(const Decimal& a, const Decimal& b) {
    return (a <=> b) == std::weak_ordering::equivalent;
  }
  bool same_representation(const Decimal& o) const {
    return lo_ == o.lo_ && hi_ == o.hi_ && scale_ == o.scale_ && negative_ == o.negative_;
  }

 private:
  // Requires: coefficient < 2^96, scale <= 28.
  Decimal(bool negative, unsigned __int128 coefficient, uint32_t scale)
      : lo_(static_cast<uint64_t>(coefficient)),
        hi_(static_cast<uint32_t>(coefficient >> 64)),
        scale_(static_cast<uint8_t>(scale)),
        negative_(negative) {}

  static Result<Decimal> from_binary(bool negative, uint64_t significand, int exponent,
                                     unsigned __int128 precision_limit);
  Result<Decimal> add_signed(const Decimal& o, bool negate_other, Error overflow) const;

  uint64_t lo_ = 0;
  uint32_t hi_ = 0;
  uint8_t scale_ = 0;
  bool negative_ = false;
};

}  // namespace decimal

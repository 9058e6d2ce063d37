// The fixed float <-> decimal conversions: worked values, refusals and the
// quirks of their digit-by-digit rounding, which must be kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "lib/decimal/decimal.hpp"
#include "tests/cpp/decimal/float_cases.hpp"
#include "tests/cpp/decimal/float_reference.hpp"

namespace {

using decimal::Decimal;

std::string f64_text(double x) {
  auto r = Decimal::from_f64(x);
  return r.ok() ? r->to_string() : std::string(decimal::error_text(r.error()));
}

std::string f32_text(uint32_t bits) {
  auto r = Decimal::from_f32(std::bit_cast<float>(bits));
  return r.ok() ? r->to_string() : std::string(decimal::error_text(r.error()));
}

Decimal parse(std::string_view text) { return Decimal::parse(text).value(); }

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr const char* kRefused = "Error while converting to Decimal";

TEST(FromF64, Table) {
  struct Case {
    double x;
    const char* expected;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {1.0 / 3.0, "0.3333333333333333"},  // 16 places: coefficient below 2^52
      {2.0 / 3.0, "0.666666666666667"},   // 15 places: 16 digits would reach 2^52
      {0.1 + 0.2, "0.3"},                 // digits beyond the float's precision drop
      {1e28, "9999999999999999583119736832"},
      {0x1p96 - 0x1p43, "79228162514264328797450928128"},  // largest float below 2^96
      {1e-28, "0.0000000000000000000000000001"},
      {2.5e-28, "0.0000000000000000000000000003"},  // half up on each dropped digit
      {1.5e-28, "0.0000000000000000000000000002"},
      {1e-30, "0"},
      {5e-324, "0"},  // smallest subnormal
      {-1e-30, "0"},  // no negative zero
      {0.0, "0"},
      {-0.0, "0"},
      {0.5, "0.5"},
      {-123.456, "-123.456"},
      {1e-5, "0.00001"},
      {123456789.123456789, "123456789.1234568"},
      {9007199254740992.0, "9007199254740992"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {8e28, kRefused},
      {1e29, kRefused},
      {0x1p96, kRefused},
      {-0x1p96, kRefused},
      {1.7976931348623157e308, kRefused},
      {kInf, kRefused},
      {-kInf, kRefused},
      {std::nan(""), kRefused},
  };
  for (const auto& c : cases) EXPECT_EQ(f64_text(c.x), c.expected) << "x = " << c.x;
}

// The conversion step by step, one factor of two at a time: the form the
// conversion is defined in. The library takes runs of steps at once; both
// must give the same representation for every float.
// (-1)^negative * c * 2^exponent, keeping fewer digits than `precision`.
std::optional<Decimal> stepwise(bool negative, unsigned __int128 c, int exponent,
                                unsigned __int128 precision) {
  using u128 = unsigned __int128;
  constexpr u128 kLimit = u128{1} << 96;
  int d = exponent;
  if (exponent < 0) {
    for (int i = 0; i < -exponent; ++i) {
      if ((c & 1) == 0) {
        c >>= 1;
        ++d;
      } else if (c * 5 < kLimit) {
        c *= 5;
      } else {
        c >>= 1;
        ++d;
      }
    }
  } else {
    for (int i = 0; i < exponent; ++i) {
      if (c < kLimit / 2) {
        c <<= 1;
        --d;
      } else {
        if (2 * d > exponent - i) return std::nullopt;
        c /= 5;
      }
    }
  }
  while (d > 0) {
    c *= 10;
    --d;
    if (c >= kLimit) return std::nullopt;
  }
  while (d < -28) {
    const unsigned digit = static_cast<unsigned>(c % 10);
    c /= 10;
    ++d;
    if (c == 0) return Decimal();
    if (digit >= 5) ++c;
  }
  while (d < 0 && c >= precision) {
    const unsigned digit = static_cast<unsigned>(c % 10);
    c /= 10;
    if (digit >= 5) ++c;
    ++d;
  }
  while (d < 0 && c != 0 && c % 10 == 0) {
    c /= 10;
    ++d;
  }
  return Decimal::from_parts(negative && c != 0, c, static_cast<uint32_t>(-d));
}

std::optional<Decimal> stepwise_from_f64(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0) return Decimal();
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const uint64_t biased = (bits >> 52) & 0x7FF;
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  return stepwise((bits >> 63) != 0, biased == 0 ? fraction : fraction | (uint64_t{1} << 52),
                  biased == 0 ? -1074 : static_cast<int>(biased) - 1075, uint64_t{1} << 52);
}

std::optional<Decimal> stepwise_from_f32(uint32_t bits) {
  const float x = std::bit_cast<float>(bits);
  if (!std::isfinite(x)) return std::nullopt;
  if (x == 0) return Decimal();
  const uint32_t biased = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & ((uint32_t{1} << 23) - 1);
  return stepwise((bits >> 31) != 0, biased == 0 ? fraction : fraction | (uint32_t{1} << 23),
                  biased == 0 ? -149 : static_cast<int>(biased) - 150, uint32_t{1} << 24);
}

TEST(FromFloat, SameAsStepwiseConversion) {
  // Random bit patterns cover every exponent; values near the usual
  // magnitudes of costs and log-probabilities cover the common paths.
  std::mt19937_64 gen(20261216);
  std::uniform_real_distribution<double> usual(-30.0, 30.0);
  for (int i = 0; i < 400000; ++i) {
    const double x = i % 2 ? std::bit_cast<double>(gen()) : usual(gen) * std::pow(10.0, -(i % 12));
    const auto expected = stepwise_from_f64(x);
    const auto got = Decimal::from_f64(x);
    ASSERT_EQ(got.ok(), expected.has_value()) << std::hexfloat << x;
    if (expected) {
      ASSERT_TRUE(got->same_representation(*expected)) << std::hexfloat << x;
    }
    const auto bits = static_cast<uint32_t>(gen());
    const auto expected32 = stepwise_from_f32(bits);
    const auto got32 = Decimal::from_f32(std::bit_cast<float>(bits));
    ASSERT_EQ(got32.ok(), expected32.has_value()) << bits;
    if (expected32) {
      ASSERT_TRUE(got32->same_representation(*expected32)) << bits;
    }
  }
}

TEST(FromFloat, ShortDecimalsSameAsStepwiseConversion) {
  // Floats nearest to decimals of few digits take a shorter way; every
  // digit count, scale and sign is compared, with many coefficients near
  // 2^52 / 10^j, where the digits kept change from 16 to 15.
  std::mt19937_64 gen(4503599627);
  auto check = [](double x) {
    for (double v : {x, -x}) {
      const auto expected = stepwise_from_f64(v);
      const auto got = Decimal::from_f64(v);
      ASSERT_EQ(got.ok(), expected.has_value()) << std::hexfloat << v;
      if (expected) {
        ASSERT_TRUE(got->same_representation(*expected)) << std::hexfloat << v;
      }
    }
  };
  for (int digits = 1; digits <= 17; ++digits) {
    const uint64_t top = static_cast<uint64_t>(std::pow(10.0, digits));
    std::uniform_int_distribution<uint64_t> coefficient(1, top - 1);
    for (int scale = 0; scale <= 24; ++scale) {
      for (int i = 0; i < 300; ++i) {
        uint64_t n = coefficient(gen);
        if (i % 3 == 0) {
          // Leading digits 44..45, around 2^52 = 4503599627370496.
          uint64_t lead = 45035996273704960;  // the digits of 2^52, 17 of them
          for (int d = 17; d > digits; --d) lead /= 10;
          n = std::max<uint64_t>(1, lead + (gen() % 5) - 2);
        }
        check(std::strtod((std::to_string(n) + "e-" + std::to_string(scale)).c_str(), nullptr));
      }
    }
  }
  // A float next to a short decimal's nearest float is not that decimal.
  for (double x : {0.1, 0.0123, 4.5, 4.503599627370496, 2.5e-9, 1e15}) {
    check(std::nextafter(x, 0.0));
    check(std::nextafter(x, kInf));
  }
}

// Both conversions against the frozen copy of their earlier form: the
// shortcuts of the common paths may change no result, refusal, sign or scale.
TEST(FromF64, SameAsFrozenConversion) {
  auto check = [](double x) {
    const auto expected = float_reference::from_f64(x);
    const auto got = Decimal::from_f64(x);
    ASSERT_EQ(got.ok(), expected.has_value()) << std::hexfloat << x;
    if (expected) {
      ASSERT_TRUE(got->same_representation(*expected))
          << std::hexfloat << x << ": " << got->to_string() << " != " << expected->to_string();
    }
  };
  for (double x : float_cases::fixed_floats()) check(x);
  float_cases::FloatDrawer drawer(96);
  for (int i = 0; i < 250000; ++i) check(drawer.next());
}

TEST(ToF64, SameAsFrozenConversion) {
  float_cases::DecimalDrawer drawer(28);
  for (int i = 0; i < 250000; ++i) {
    const Decimal d = drawer.next();
    ASSERT_EQ(std::bit_cast<uint64_t>(d.to_f64()),
              std::bit_cast<uint64_t>(float_reference::to_f64(d)))
        << d.to_string() << " scale " << d.scale() << " sign " << d.negative();
  }
}

TEST(FromF64, ExactCoefficientAndScale) {
  const Decimal d = Decimal::from_f64(1e-28).value();
  EXPECT_EQ(d.coefficient(), 1u);
  EXPECT_EQ(d.scale(), 28u);
  EXPECT_FALSE(Decimal::from_f64(-0.0)->negative());
}

TEST(FromF32, Table) {
  struct Case {
    uint32_t bits;
    const char* expected;
  };
  const Case cases[] = {
      {0x3DCCCCCD, "0.1"},        // the float nearest to 0.1
      {0x3F2AAAAB, "0.6666667"},  // the float nearest to 2/3: the 2^24 cap
      {0x3F800000, "1"},
      {0xBF800000, "-1"},
      {0x6F7FFFFF, "79228157791897854723898736640"},  // largest float below 2^96
      {0x0DA24260, "0"},                              // about 1e-30
      {0x00000001, "0"},                              // smallest subnormal
      {0x80000000, "0"},                              // negative zero
      {0x6F800000, kRefused},                         // 2^96
      {0x7F7FFFFF, kRefused},                         // largest finite float
      {0x7F800000, kRefused},
      {0xFF800000, kRefused},
      {0x7FC00000, kRefused},
  };
  for (const auto& c : cases) EXPECT_EQ(f32_text(c.bits), c.expected) << std::hex << c.bits;
}

TEST(ToF64, Table) {
  struct Case {
    const char* decimal;
    double expected;
  };
  const Case cases[] = {
      {"3", 3.0},
      {"0.3", 0.3},
      {"1.5", 1.5},
      {"-12.500", -12.5},
      {"0.000001", 1e-6},
      {"79228162514264337593543950335", 7.922816251426434e28},
      // The fraction is scaled and divided by the float 10^28, whose error
      // shows: these are the conversion's results, not the nearest floats.
      {"0.0000000000000000000000000001", 1.0000000000000001e-28},
      {"0.3333333333333333333333333333", 0.33333333333333337},
      {"7.9228162514264337593543950335", 7.9228162514264335},
      {"1.0000000000000000000000000001", 1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.decimal).to_f64(), c.expected) << c.decimal;
  }
}

TEST(ToF64, SignedZero) {
  EXPECT_FALSE(std::signbit(parse("-0").to_f64()));   // scale 0: plain 0.0
  EXPECT_TRUE(std::signbit(parse("-0.0").to_f64()));  // scaled: -0.0
  EXPECT_FALSE(std::signbit(Decimal::from_f64(-0.0)->to_f64()));
}

TEST(RoundTrip, SumOfFloatsWritesBackAsTheFloat) {
  const Decimal a = Decimal::from_f64(0.1).value();
  const Decimal b = Decimal::from_f64(0.2).value();
  EXPECT_EQ(a.add(b)->to_f64(), 0.3);
  EXPECT_EQ(Decimal::from_i64(3).to_f64(), 3.0);
}

TEST(RoundTrip, ShortFloatsSurvive) {
  // Floats with few significant digits come back unchanged.
  for (double x : {0.1, 0.25, -7.5, 123.456, 1e-10, 42.0, 1e20, 0.007, -99.99}) {
    EXPECT_EQ(Decimal::from_f64(x)->to_f64(), x) << x;
  }
}

}  // namespace

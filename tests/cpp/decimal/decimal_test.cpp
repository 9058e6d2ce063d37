// Decimal arithmetic, comparison and text form.
#include "lib/decimal/decimal.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

namespace decimal {
// Failure messages show the decimal's text.
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.to_string(); }
}  // namespace decimal

namespace {

using decimal::Decimal;
using decimal::Error;

constexpr const char* kMax = "79228162514264337593543950335";  // 2^96 - 1

// A text that fails to parse records a test failure and yields a default Decimal, so the table
// goes on.
Decimal parse(std::string_view text) {
  auto r = Decimal::parse(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? r.value() : Decimal();
}

// Successes and errors both become text, so one expected string covers either outcome.
std::string show(const decimal::Result<Decimal>& r) {
  return r.ok() ? r->to_string() : std::string(decimal::error_text(r.error()));
}

enum class Op { kAdd, kSub, kMul, kDiv };

std::string apply(Op op, std::string_view a, std::string_view b) {
  const Decimal x = parse(a), y = parse(b);
  switch (op) {
    case Op::kAdd:
      return show(x.add(y));
    case Op::kSub:
      return show(x.sub(y));
    case Op::kMul:
      return show(x.mul(y));
    case Op::kDiv:
      return show(x.div(y));
  }
  // Reached only for an Op value outside the four the switch names.
  return "";
}

struct ArithCase {
  Op op;
  const char* a;
  const char* b;
  const char* expected;
};

TEST(Arithmetic, Table) {
  // When a result has more places than fit, places are dropped until the coefficient fits below
  // 2^96. For example, 100 / 3 is 33 followed by 27 threes, 29 digits, about 3.3e28. Twenty-eight
  // places would need about 3.3e29, which is past the largest coefficient of about 7.9e28.
  const ArithCase cases[] = {
      // Exact results keep the larger scale (sums) or the summed scale (products).
      {Op::kAdd, "0.1", "0.2", "0.3"},
      {Op::kAdd, "1.10", "2.205", "3.305"},
      {Op::kAdd, "-5", "3.25", "-1.75"},
      {Op::kSub, "1.5", "1.5", "0.0"},
      {Op::kSub, "-1.5", "-1.5", "0.0"},
      {Op::kSub, "1", "3", "-2"},
      {Op::kMul, "1.5", "-2.0", "-3.00"},
      {Op::kMul, "-0.5", "0", "0.0"},
      {Op::kMul, "123456789", "987654321", "121932631112635269"},
      // Too many fraction digits: rounded half to even.
      {Op::kMul, "0.0000000000000000000000000001", "0.5", "0.0000000000000000000000000000"},
      {Op::kMul, "0.0000000000000000000000000003", "0.5", "0.0000000000000000000000000002"},
      {Op::kMul, "0.0000000000000000000000000001", "0.51", "0.0000000000000000000000000001"},
      {Op::kMul, "1.0000000000000000000000000001", "1.0000000000000000000000000001",
       "1.0000000000000000000000000002"},
      {Op::kAdd, kMax, "0.4", kMax},
      // Rounding up to 2^96 costs one more place.
      {Op::kAdd, "7922816251426433759354395033.5", "0.05", "7922816251426433759354395034"},
      {Op::kAdd, "7922816251426433759354395033.5", "0.04", "7922816251426433759354395033.5"},
      // Overflow of the integral part.
      {Op::kAdd, kMax, "1", "Addition overflowed"},
      {Op::kAdd, kMax, "0.5", "Addition overflowed"},  // rounds to 2^96
      {Op::kAdd, "-79228162514264337593543950335", "-1", "Addition overflowed"},
      {Op::kSub, kMax, "-1", "Subtraction overflowed"},
      {Op::kSub, kMax, "1", "79228162514264337593543950334"},
      {Op::kMul, kMax, "2", "Multiplication overflowed"},
      {Op::kMul, "100000000000000", "1000000000000000", "Multiplication overflowed"},
      {Op::kMul, kMax, "0.5", "39614081257132168796771975168"},  // ...167.5, to even
      // Division: exact quotients at the preferred scale or the first that
      // holds them, otherwise as many places as fit.
      {Op::kDiv, "1", "4", "0.25"},
      {Op::kDiv, "1.00", "2", "0.50"},
      {Op::kDiv, "6", "2", "3"},
      {Op::kDiv, "0.5", "0.25", "2"},
      {Op::kDiv, "1", "3", "0.3333333333333333333333333333"},
      {Op::kDiv, "2", "3", "0.6666666666666666666666666667"},
      {Op::kDiv, "-1", "3", "-0.3333333333333333333333333333"},
      {Op::kDiv, "100", "3", "33.333333333333333333333333333"},
      {Op::kDiv, "0.0000000000000000000000000001", "2", "0.0000000000000000000000000000"},
      {Op::kDiv, "0.0000000000000000000000000003", "2", "0.0000000000000000000000000002"},
      {Op::kDiv, kMax, "1", kMax},
      {Op::kDiv, kMax, "0.1", "Division overflowed"},
      {Op::kDiv, "1", "0.0000000000000000000000000001", "10000000000000000000000000000"},
      {Op::kDiv, "1", "0", "Division by zero"},
      {Op::kDiv, "0", "0.0", "Division by zero"},
      {Op::kDiv, "0", "7", "0"},
      // Divisors (after aligning scales) on either side of 2^64 are divided
      // differently; the quotients follow the same rules.
      {Op::kDiv, "1", "18446744073709551615", "0.0000000000000000000542101086"},
      {Op::kDiv, "1", "18446744073709551616", "0.0000000000000000000542101086"},
      {Op::kDiv, kMax, "18446744073709551615", "4294967296.0000000002328306436"},
      {Op::kDiv, "12345678901234567890.123", "7", "1763668414462081127.1604285714"},
      {Op::kDiv, "0.5", "3", "0.1666666666666666666666666667"},
      {Op::kDiv, "2.5", "0.000000000000000001", "2500000000000000000"},
  };
  // kMax * 0.5 is ...167.5 at scale 1, whose coefficient exceeds 2^96. It is rounded to scale 0,
  // and the half goes to the even neighbour, ...168.
  for (const auto& c : cases) {
    EXPECT_EQ(apply(c.op, c.a, c.b), c.expected)
        << "op " << static_cast<int>(c.op) << " " << c.a << " " << c.b;
  }
}

TEST(Arithmetic, ZeroResultsHaveNoSign) {
  // Zero results have their sign cleared, so to_f64 gives +0.0 below even though a scaled negative
  // zero would give -0.0.
  EXPECT_FALSE(parse("-1.5").add(parse("1.5"))->negative());
  EXPECT_FALSE(parse("-2").mul(parse("0"))->negative());
  EXPECT_FALSE(parse("0").div(parse("-3"))->negative());
  EXPECT_FALSE(std::signbit(parse("-2.5").mul(parse("0.0"))->to_f64()));
}

TEST(Comparison, ExactAcrossScales) {
  // Equality compares values across scales and signs of zero, while same_representation also tells
  // the scales apart.
  EXPECT_EQ(parse("1.0"), parse("1"));
  EXPECT_EQ(parse("-0.00"), parse("0"));
  EXPECT_FALSE(parse("1.0").same_representation(parse("1")));
  EXPECT_LT(parse("0.1"), parse("0.10001"));
  EXPECT_LT(parse("-2"), parse("-1.5"));
  EXPECT_LT(parse("-0.0000000000000000000000000001"), parse("0"));
  EXPECT_GT(parse(kMax), parse("7922816251426433759354395033.5"));
  // The same 29 digits at scales 0 and 28 still compare by value.
  EXPECT_LT(parse("-79228162514264337593543950335"), parse("-7.9228162514264337593543950335"));
  EXPECT_NE(parse("0.3333333333333333333333333333"), parse("0.3333333333333333333333333334"));
}

TEST(Construction, IntegersAreExact) {
  EXPECT_EQ(Decimal::from_i64(INT64_MIN).to_string(), "-9223372036854775808");
  EXPECT_EQ(Decimal::from_i64(-1).to_string(), "-1");
  EXPECT_EQ(Decimal::from_u64(UINT64_MAX).to_string(), "18446744073709551615");
  // from_parts accepts a coefficient up to 2^96 - 1 and a scale up to 28, and refuses either one
  // past that.
  EXPECT_TRUE(Decimal::from_parts(false, (static_cast<unsigned __int128>(1) << 96) - 1, 28));
  EXPECT_FALSE(Decimal::from_parts(false, static_cast<unsigned __int128>(1) << 96, 0));
  EXPECT_FALSE(Decimal::from_parts(false, 1, 29));
}

TEST(Text, RoundTripsAndRefusals) {
  for (const char* t : {"0", "0.1", "-12.500", "0.0000000000000000000000000001", kMax,
                        "-7.9228162514264337593543950335", "100"}) {
    // to_string keeps the scale, so trailing fraction zeros such as in "-12.500" survive.
    EXPECT_EQ(parse(t).to_string(), t);
  }
  // A negative zero loses its sign but keeps its one place.
  EXPECT_EQ(parse("-0.0").to_string(), "0.0");
  // Text needs digits on both sides of any point, with no sign but a minus, no exponent, space or
  // hex. A coefficient past 2^96 - 1 or a 29th place is refused as invalid text, not as an
  // overflow.
  for (const char* bad : {"", "-", "1.", ".5", "1e5", "+1", "1.2.3", " 1", "0x10",
                          "79228162514264337593543950336", "0.00000000000000000000000000001"}) {
    auto r = Decimal::parse(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error(), Error::kInvalidText);
  }
}

}  // namespace

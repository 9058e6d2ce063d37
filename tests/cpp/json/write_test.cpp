/*
 * Checks the writers that append JSON text to a caller's string: write_f64 for doubles,
 * write_string for escaped strings, and write_compact and to_compact for whole Values. Float
 * output is compared both with fixed expected forms and, over hundreds of thousands of values,
 * with the shortest round-trip digits from std::to_chars plus a strtod read-back. String output is
 * compared with escaped_bytewise, a byte-by-byte escaper written here. Most cases start from a
 * non-empty buffer, so any writer that overwrote instead of appending would fail.
 */
#include "lib/json/write.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/cpp/json/print.hpp"

namespace json {
namespace {

// A double and the exact text write_f64 must append for it.
struct FloatCase {
  double input;
  std::string expected;
};

TEST(WriteF64Test, Forms) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The forms: plain decimal with at least one digit after the point while the decimal exponent
  // runs from -5 to 15 (1e15 plain, 1e16 not), exponent form outside that with a signed positive
  // exponent (1e+16) and a bare negative one (1e-6), and null for NaN and both infinities.
  const FloatCase cases[] = {
      {100.0, "100.0"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1e21, "1e+21"},
      {1e-5, "0.00001"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5, "-2.5"},
      {12.34, "12.34"},
      {0.0015, "0.0015"},
      {1.0, "1.0"},
      {123456789012345.6, "123456789012345.6"},
      {9007199254740993.0, "9007199254740992.0"},  // E = 15, rounds to 2^53
      {1.2345678901234567e16, "1.2345678901234568e+16"},
      {1.5e300, "1.5e+300"},
      {-1.5e-300, "-1.5e-300"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
      {-5e-324, "-5e-324"},
      {2.2250738585072014e-308, "2.2250738585072014e-308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {kInf, "null"},
      {-kInf, "null"},
  };
  for (const FloatCase& c : cases) {
    std::string out = "x";  // writers append
    write_f64(c.input, out);
    EXPECT_EQ(out, "x" + c.expected) << c.expected;
  }
}

// The digits and decimal exponent of the first digit of a written float
// (plain or exponent form), for comparing against the shortest scientific
// form of the standard library.
std::pair<std::string, int> digits_of_written(std::string_view text) {
  // The sign is dropped because shortest_scientific works on the absolute value.
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  std::string digits;
  int e = 0;
  const size_t exp_at = text.find('e');
  if (exp_at != std::string_view::npos) {
    for (char c : text.substr(0, exp_at)) {
      if (c != '.') digits += c;
    }
    // In exponent form the digits are the mantissa without its point, and the exponent is read as
    // written.
    e = std::stoi(std::string(text.substr(exp_at + 1)));
  } else {
    const size_t point = text.find('.');
    std::string all;
    for (char c : text) {
      if (c != '.') all += c;
    }
    // In plain form leading zeros are skipped and the exponent counts from the point: for 0.0015,
    // all is 00015, first is 3 and point is 1, so e = 1 - 1 - 3 = -3 with digits 15.
    const size_t first = all.find_first_not_of('0');
    digits = all.substr(first);
    e = static_cast<int>(point) - 1 - static_cast<int>(first);
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return {digits, e};
}

std::pair<std::string, int> shortest_scientific(double d) {
  char buf[64];
  // to_chars with a format but no precision writes the shortest digits that read back to the same
  // double.
  auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(d), std::chars_format::scientific).ptr;
  const std::string_view text(buf, static_cast<size_t>(end - buf));
  const size_t exp_at = text.find('e');
  std::string digits;
  for (char c : text.substr(0, exp_at)) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // stoi accepts the sign and leading zeros of to_chars' exponent, so e+02 becomes 2 and e-07
  // becomes -7.
  return {digits, std::stoi(std::string(text.substr(exp_at + 1)))};
}

// Short decimals take a faster way to their digits than other floats: both
// ways must give the standard library's shortest round-trip digits, for
// short decimals of every length and scale, their neighbours, and random bits.
TEST(WriteF64Test, DigitsAreTheShortestRoundTrip) {
  std::vector<double> values;
  std::mt19937_64 rng(12345);
  const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                           1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  for (int digits = 1; digits <= 17; ++digits) {
    // top is 10^digits, so m is a random integer of up to digits digits; dividing by 10^k for k
    // from 0 to 19 spreads it over decimal scales.
    const uint64_t top = digits >= 17 ? uint64_t{100000000000000000} : [&] {
      uint64_t t = 1;
      for (int i = 0; i < digits; ++i) t *= 10;
      return t;
    }();
    for (int k = 0; k < 20; ++k) {
      for (int i = 0; i < 400; ++i) {
        const double m = static_cast<double>(rng() % top);
        const double v = m / powers[k];
        values.push_back(v);
        // Each decimal's neighbours one step either way, and copies scaled by 1e-20 and 1e20, go
        // through the same check.
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(std::nextafter(v, 1e300));
        values.push_back(v * 1e-20);
        values.push_back(v * 1e20);
      }
    }
  }
  for (int i = 0; i < 300000; ++i) {
    // Random bit patterns cover every exponent, subnormals, NaNs and infinities; the non-finite
    // ones are skipped below.
    const uint64_t bits = rng();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  for (double p : {0x1p50, 0x1p53, 1e15, 1e16, 1e17}) {
    // Values step up by about 1.37 times from p/10^4 to 10p, around the switch to exponent form at
    // 1e16 and the edge of exact integers at 2^53.
    for (double v = p / 1e4; v < p * 10; v = std::nextafter(v * 1.37, 1e300)) values.push_back(v);
    values.push_back(std::nextafter(p, 0.0));
    values.push_back(std::nextafter(p, 1e300));
  }
  size_t checked = 0;
  for (double v : values) {
    // Zero and non-finite values have fixed forms, checked in Forms, and no to_chars digits to
    // compare.
    if (!std::isfinite(v) || v == 0) continue;
    std::string out;
    write_f64(v, out);
    // Both the digits and a strtod read-back must match, so right digits with the point or
    // exponent misplaced still fail.
    ASSERT_EQ(digits_of_written(out), shortest_scientific(v)) << out;
    ASSERT_EQ(std::strtod(out.c_str(), nullptr), v) << out;
    ++checked;
  }
  // 17 * 20 * 400 * 5 = 680000 decimal-based values plus 300000 random patterns are generated; the
  // floor catches loops that silently produce far fewer.
  EXPECT_GT(checked, size_t{600000});
}

TEST(WriteStringTest, Escapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"\x0B", R"("\u000b")"},
      {"\x1F", R"("\u001f")"},
      {std::string(1, '\0'), R"("\u0000")"},
      {"\x7F/", "\"\x7F/\""},
      {"\xC3\xA9\xF0\x9F\x98\x80", "\"\xC3\xA9\xF0\x9F\x98\x80\""},
      {"q\"b\\t\tn\nv\x0Bu\x1F"
       "d\x7Fs/\xC3\xA9!",
       "\"q\\\"b\\\\t\\tn\\nv\\u000bu\\u001fd\x7Fs/\xC3\xA9!\""},
  };
  for (const auto& [input, expected] : cases) {
    std::string out = "x";
    write_string(input, out);
    EXPECT_EQ(out, "x" + expected) << expected;
  }
}

// The escapes byte by byte, to check the block-wise writer against.
std::string escaped_bytewise(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          const char hex[] = "0123456789abcdef";
          out += "\\u00";
          out += hex[c >> 4];
          out += hex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Texts are written in blocks of 16, 8 and 4 bytes and in slices of 4096:
// every length around those sizes, with one byte that needs an escape at each
// position (and none), must come out as the byte-wise escapes.
TEST(WriteStringTest, EveryLengthAndEscapePosition) {
  const char specials[] = {'"', '\\', '\n', '\x01', '\x1F', '\0'};
  for (size_t length = 0; length <= 40; ++length) {
    for (size_t at = 0; at <= length; ++at) {
      for (const char special : specials) {
        std::string input(length, 'a');
        // Bytes just past the escapable range must stay plain.
        for (size_t i = 0; i < length; i += 3) input[i] = (i % 2) ? ' ' : '\x7F';
        // at == length leaves the text with no escape at all.
        if (at < length) input[at] = special;
        std::string out = "x";
        write_string(input, out);
        ASSERT_EQ(out, "x" + escaped_bytewise(input)) << "length " << length << " at " << at;
      }
    }
  }
  std::string long_text;
  // i % 97 cycles through bytes 0 to 96, so escapes recur all through a text of three 4096-byte
  // slices plus 7.
  for (size_t i = 0; i < 3 * 4096 + 7; ++i) long_text += static_cast<char>(i % 97);
  std::string out;
  write_string(long_text, out);
  EXPECT_EQ(out, escaped_bytewise(long_text));
}

TEST(WriteCompactTest, Scalars) {
  // Integers print without a point whatever their kind, while an integral double keeps .0 (3.0),
  // which is what lets parse read it back as a double.
  const std::pair<Value, std::string> cases[] = {
      {Value(), "null"},
      {Value(true), "true"},
      {Value(false), "false"},
      {Value(0), "0"},
      {Value(uint64_t{0}), "0"},
      {Value(-1), "-1"},
      {Value(std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
      {Value(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
      {Value(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
      {Value(3.0), "3.0"},
      {Value("a"), R"("a")"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(to_compact(value), expected);
}

TEST(WriteCompactTest, ContainersKeepOrderWithoutBlanks) {
  Object inner;
  inner.push_back("z", Value());
  inner.push_back("a", Value(Array{}));
  Object o;
  o.push_back("b", Value(Array{Value(1), Value(2.5), Value("s")}));
  o.push_back("a\n", Value(std::move(inner)));
  o.push_back("e", Value(Object()));
  // Members come out in insertion order, not sorted (b before a, z before a), keys are escaped
  // like strings (a\n), and no blanks are added.
  EXPECT_EQ(to_compact(Value(std::move(o))), R"({"b":[1,2.5,"s"],"a\n":{"z":null,"a":[]},"e":{}})");

  // write_compact appends after the [ already in out, so the result has one more opening bracket
  // than the value writes.
  std::string out = "[";
  write_compact(Value(Array{Value(Array{}), Value(Array{Value(Array{})})}), out);
  EXPECT_EQ(out, "[[[],[[]]]");
}

}  // namespace
}  // namespace json

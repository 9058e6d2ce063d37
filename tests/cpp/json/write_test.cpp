#include "lib/json/write.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "tests/cpp/json/print.hpp"

namespace json {
namespace {

struct FloatCase {
  double input;
  std::string expected;
};

TEST(WriteF64Test, Forms) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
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
        if (at < length) input[at] = special;
        std::string out = "x";
        write_string(input, out);
        ASSERT_EQ(out, "x" + escaped_bytewise(input)) << "length " << length << " at " << at;
      }
    }
  }
  std::string long_text;
  for (size_t i = 0; i < 3 * 4096 + 7; ++i) long_text += static_cast<char>(i % 97);
  std::string out;
  write_string(long_text, out);
  EXPECT_EQ(out, escaped_bytewise(long_text));
}

TEST(WriteCompactTest, Scalars) {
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
  EXPECT_EQ(to_compact(Value(std::move(o))), R"({"b":[1,2.5,"s"],"a\n":{"z":null,"a":[]},"e":{}})");

  std::string out = "[";
  write_compact(Value(Array{Value(Array{}), Value(Array{Value(Array{})})}), out);
  EXPECT_EQ(out, "[[[],[[]]]");
}

}  // namespace
}  // namespace json

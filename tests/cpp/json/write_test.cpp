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

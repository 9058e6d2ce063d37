/*
 * Checks json::parse from outside: a table of accepted texts and the Value each must yield, a
 * table of rejected texts and the byte offset each error must report, repeated keys with and
 * without keep_repeated_keys, the nesting limit kMaxDepth both by count and on a small thread
 * stack, and round trips through to_compact. Each table is walked by one loop that first asserts
 * success or failure, so a wrong outcome stops the test before the value or offset is compared.
 * The accepted cases show integers landing in u64 when non-negative and in i64 when negative, and
 * becoming doubles only past both 64-bit ranges.
 */
#include "lib/json/parse.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "lib/json/write.hpp"
#include "tests/cpp/json/print.hpp"

namespace json {
namespace {

// One accepted text and the Value parse must return for it; Value equality tells numbers apart by
// kind as well as value, so a u64 42 does not match an i64 or double 42.
struct AcceptCase {
  std::string input;
  Value expected;
};

TEST(ParseTest, Accepts) {
  constexpr uint64_t kU64Max = std::numeric_limits<uint64_t>::max();
  constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
  // obj holds the members expected from the last case, built with push_back so its order is the
  // text's order, a then b.
  Object obj;
  obj.push_back("a", Value(Array{Value(uint64_t{1}), Value(true), Value()}));
  obj.push_back("b", Value(Object()));
  // The integer edges: 2^64-1 still fits u64 while one more becomes a double, INT64_MIN fits i64
  // while one below becomes a double, and 9223372036854775808 is past i64 but, being non-negative,
  // stays u64.
  const AcceptCase cases[] = {
      {"null", Value()},
      {"true", Value(true)},
      {" \t\r\nfalse \t\r\n", Value(false)},
      {"0", Value(uint64_t{0})},
      {"-0", Value(uint64_t{0})},  // zero is not negative, whatever its sign
      {"42", Value(uint64_t{42})},
      {"-42", Value(int64_t{-42})},
      {"18446744073709551615", Value(kU64Max)},
      {"18446744073709551616", Value(18446744073709551616.0)},
      {"-9223372036854775808", Value(kI64Min)},
      {"-9223372036854775809", Value(-9223372036854775809.0)},
      {"9223372036854775808", Value(uint64_t{9223372036854775808u})},
      {"1.0", Value(1.0)},
      {"-0.0", Value(-0.0)},
      {"1e2", Value(100.0)},
      {"1E+2", Value(100.0)},
      {"25e-1", Value(2.5)},
      {"0.1", Value(0.1)},
      {"1.7976931348623157e308", Value(1.7976931348623157e308)},
      {"5e-324", Value(5e-324)},
      {"1e-400", Value(0.0)},
      {"0.30000000000000004", Value(0.30000000000000004)},
      {R"("")", Value("")},
      {R"("a\"b\\c\/d\b\f\n\r\t")", Value("a\"b\\c/d\b\f\n\r\t")},
      {R"("\u0041\u00e9\u20AC")", Value("A\xC3\xA9\xE2\x82\xAC")},
      {R"("\ud83d\ude00")", Value("\xF0\x9F\x98\x80")},
      {R"("\u0000")", Value(std::string(1, '\0'))},
      {"\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\"",
       Value("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\x7F")},
      {"[]", Value(Array{})},
      {"[ 1 , [ ] ]", Value(Array{Value(uint64_t{1}), Value(Array{})})},
      {R"({ "a" : [1, true, null], "b": {} })", Value(Object(obj))},
  };
  for (const AcceptCase& c : cases) {
    auto r = parse(c.input);
    // An assertion rather than an expectation, since *r below needs a value to dereference.
    ASSERT_TRUE(r.ok()) << c.input << ": " << r.error().message;
    EXPECT_EQ(*r, c.expected) << c.input;
  }
  // The -0.0 case above compares equal to 0.0; the sign must survive too.
  EXPECT_TRUE(std::signbit(parse("-0.0")->as_f64()));
  // A negative number too small for a double underflows to zero but keeps its minus sign; 1e400,
  // too large rather than too small, is rejected instead (see Rejects).
  EXPECT_TRUE(std::signbit(parse("-1e-400")->as_f64()));
}

TEST(ParseTest, DuplicateKeysKeepLastValueAtFirstPosition) {
  // Small objects and objects large enough to take the sorting path.
  for (int filler : {0, 40}) {
    // With filler 0 the text is {"k":1,"x":2,"k":3,"y":4,"k":5,"x":6}: keys k, x and y give three
    // members, and each filler key f0, f1, ... adds one more between x and y.
    std::string text = R"({"k":1,"x":2)";
    for (int i = 0; i < filler; ++i) text += ",\"f" + std::to_string(i) + "\":0";
    text += R"(,"k":3,"y":4,"k":5,"x":6})";
    auto r = parse(text);
    ASSERT_TRUE(r.ok()) << r.error().message;
    const Object& o = r->as_object();
    // 3 + filler members: the repeats of k and x add none.
    ASSERT_EQ(o.size(), 3u + filler) << filler;
    EXPECT_EQ(o[0].first, "k");
    EXPECT_EQ(o[0].second, Value(uint64_t{5}));
    EXPECT_EQ(o[1].first, "x");
    EXPECT_EQ(o[1].second, Value(uint64_t{6}));
    // y is the only key first seen after the fillers, so it must be last whichever path removed
    // the repeats.
    EXPECT_EQ(o[o.size() - 1].first, "y");
  }
}

TEST(ParseTest, KeepsRepeatedKeysWhenAsked) {
  // With keep_repeated_keys every member stays, in text order, at the top level and in nested
  // objects alike: three top-level members, and x's object keeps both of its k entries.
  auto r = parse(R"({"k":1,"x":{"k":2,"k":3},"k":4})", {.keep_repeated_keys = true});
  ASSERT_TRUE(r.ok()) << r.error().message;
  const Object& o = r->as_object();
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].first, "k");
  EXPECT_EQ(o[0].second, Value(uint64_t{1}));
  EXPECT_EQ(o[1].second.as_object().size(), 2u);
  EXPECT_EQ(o[2].first, "k");
  EXPECT_EQ(o[2].second, Value(uint64_t{4}));
}

// A rejected text and the byte offset, from the start of the input, that its error must report.
struct RejectCase {
  std::string input;
  size_t offset;
};

TEST(ParseTest, Rejects) {
  // Each offset is where parsing gave up: the stray token for extra or misplaced input ("1 2" at
  // 2, "[1,]" at 3), the first byte of a malformed or out-of-range number ("1e400" at 0, "[1e309]"
  // at 1) except "01", cut at its second digit, the offending byte or backslash inside a string,
  // and the end of input when the text runs out ("   " at 3, "\"abc" at 4).
  const RejectCase cases[] = {
      {"", 0},
      {"   ", 3},
      {"nul", 0},
      {"True", 0},
      {"1 2", 2},
      {"[1,]", 3},
      {"[1 2]", 3},
      {"{\"a\":1,}", 7},
      {"{a:1}", 1},
      {"{\"a\" 1}", 5},
      {"[", 1},
      {"{\"a\":", 5},
      {"01", 1},
      {"-", 0},
      {"+1", 0},
      {".5", 0},
      {"1.", 0},
      {"1e", 0},
      {"1e+", 0},
      {"-x", 0},
      {"NaN", 0},
      {"Infinity", 0},
      {"1e400", 0},
      {"-1e400", 0},
      {"[1e309]", 1},
      {"\"abc", 4},
      {"\"a\tb\"", 2},
      {"\"a\nb\"", 2},
      {"\"\x1F\"", 1},
      {R"("\x")", 1},
      {R"("\u12")", 1},
      {R"("\u12G4")", 1},
      {R"("\ud800")", 1},
      {R"("\ud800x")", 1},
      {R"("\ud800\u0041")", 1},
      {R"("\udc00")", 1},
      {"\"\xC3\"", 1},              // truncated sequence
      {"\"\xC0\xAF\"", 1},          // overlong
      {"\"\xE0\x80\xAF\"", 1},      // overlong
      {"\"\xED\xA0\x80\"", 1},      // encoded surrogate
      {"\"\xF4\x90\x80\x80\"", 1},  // above U+10FFFF
      {"\"\xFF\"", 1},
      {"\"\x80\"", 1},
      {"\xEF\xBB\xBF{}", 0},  // byte order mark
      {"\f1", 0},             // form feed is not whitespace
      {"\xA0"
       "1",
       0},
  };
  for (const RejectCase& c : cases) {
    auto r = parse(c.input);
    ASSERT_FALSE(r.ok()) << c.input << " parsed as " << to_compact(*r);
    EXPECT_FALSE(r.error().message.empty());
    EXPECT_EQ(r.error().offset, c.offset) << c.input << ": " << r.error().message;
  }
}

TEST(ParseTest, DepthLimit) {
  // Builds depth opening brackets, or {"k": prefixes, around a single 0 and then closes them all,
  // so depth is the number of containers enclosing the 0.
  auto nested = [](size_t depth, bool objects) {
    std::string s;
    for (size_t i = 0; i < depth; ++i) s += objects ? "{\"k\":" : "[";
    s += "0";
    for (size_t i = 0; i < depth; ++i) s += objects ? "}" : "]";
    return s;
  };
  for (bool objects : {false, true}) {
    // kMaxDepth containers parse; one more fails with the message "nesting too deep", for arrays
    // and for objects.
    EXPECT_TRUE(parse(nested(kMaxDepth, objects)).ok());
    auto r = parse(nested(kMaxDepth + 1, objects));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "nesting too deep");
  }
  // Far beyond the limit, unterminated: must fail without deep recursion.
  auto r = parse(std::string(1'000'000, '['));
  ASSERT_FALSE(r.ok());
  // Each [ is one byte, so offset kMaxDepth is the bracket that would open container kMaxDepth +
  // 1: parsing stops there, long before it could notice the text never closes.
  EXPECT_EQ(r.error().offset, kMaxDepth);
}

// The deepest text the parser takes, on a thread whose stack cannot hold
// it: the parse stops at the thread's stack floor instead of overflowing.
void* parse_deepest(void* out) {
  // kMaxDepth nested empty arrays, the same depth DepthLimit shows is accepted on an ordinary
  // stack.
  auto r = parse(std::string(kMaxDepth, '[') + std::string(kMaxDepth, ']'));
  *static_cast<std::string*>(out) = r.ok() ? "ok" : r.error().message;
  return nullptr;
}

TEST(ParseTest, DepthStopsAtTheStackFloor) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 32 << 10 is 32768 bytes; pthread_attr_setstacksize fails for a size below the platform
  // minimum, and the assertion stops the test there rather than running on a default-sized stack.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, size_t{32} << 10), 0);
  std::string result;
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, parse_deepest, &result), 0);
  // result is safe to read only after the join, which waits for parse_deepest to have written it.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  // The stack stop reports the same message as the depth count, not a crash or a different error.
  EXPECT_EQ(result, "nesting too deep");
}

TEST(ParseTest, RoundTripThroughCompactWriter) {
  const std::string texts[] = {
      R"({"a":[1,-2,3.5,null,true,false],"b":{"c":"x\"y\\z\u0001"},"":[]})",
      R"([18446744073709551615,-9223372036854775808,1e+16,1.5e-7,0.00001,-0.0,100.0])",
      "[\"\xF0\x9F\x98\x80/\x7F\"]",
  };
  for (const std::string& text : texts) {
    auto r = parse(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error().message;
    EXPECT_EQ(to_compact(*r), text);
  }
  // Non-canonical input comes out canonical, and reads back the same.
  auto r = parse(R"( { "b" : 1E2 , "a" : "\u00e9\/" , "b" : 2 } )");
  ASSERT_TRUE(r.ok());
  const std::string written = to_compact(*r);
  EXPECT_EQ(written, "{\"b\":2,\"a\":\"\xC3\xA9/\"}");
  // The canonical text parses back to an equal Value, so a second write would give the same bytes.
  EXPECT_EQ(*parse(written), *r);
}

}  // namespace
}  // namespace json

/*
 * Checks parse_json, the reader for JSON literals, against malformed text, numbers at the edges of
 * the double range, repeated object keys, small budgets and deep nesting. A failed read carries a
 * message and a `limit` flag: the syntax and range cases expect the flag clear, and the budget
 * cases expect it set. The deepest allowed literal is also read on threads with small stacks, so
 * the depth bound must hold where the stack runs out first.
 */
#include "lib/jmespath/literal.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "lib/jmespath/value.hpp"

namespace jmespath {
namespace {

// nested(2) is "[[]]": arrays inside arrays with no scalar anywhere.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(LiteralTest, ErrorTexts) {
  struct Case {
    std::string text;
    const char* message;
  };
  // "01" reads 0 and leaves "1", so it fails as trailing text rather than as a bad value; "1." and
  // "-" fail as no value at all.
  const Case cases[] = {
      {"", "expected a JSON value"},
      {"tru", "expected a JSON value"},
      {"-", "expected a JSON value"},
      {"1.", "expected a JSON value"},
      {"[1,]", "expected a JSON value"},
      {"01", "unexpected text after the JSON value"},
      {"[1 2]", "expected ',' or ']'"},
      {"[1", "expected ',' or ']'"},
      {"{\"a\":1 \"b\"", "expected ',' or '}'"},
      {"{\"a\" 1}", "expected ':'"},
      {"{1:2}", "expected a string key"},
      {"{\"a\":1,}", "expected a string key"},
      {"\"abc", "unterminated string"},
      // A string that never closes is unterminated, whatever it holds.
      {"\"a\\q", "unterminated string"},
      {"\"a\\q\"", "invalid string"},
      {"\"\\ud800\"", "invalid string"},
      {"\"\\u12\"", "invalid string"},
      {"\"a\tb\"", "invalid string"},
      // No float holds them, so no value of the engine does.
      {"1e400", "number out of range"},
      {"[-1e309]", "number out of range"},
      {"1" + std::string(400, '0'), "number out of range"},
      {nested(kMaxLiteralDepth + 1), "literal nested too deeply"},
  };
  for (const Case& c : cases) {
    auto r = parse_json(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
    // Malformed or out-of-range text is never reported as a limit.
    EXPECT_FALSE(r.error().limit) << c.text;
  }
}

TEST(LiteralTest, NumbersAtTheEdgesOfTheFloatRange) {
  struct Case {
    const char* text;
    double value;
  };
  // Underflow rounds to 0.0 instead of failing, while overflow is refused. 18446744073709551616 is
  // 2^64, one past the u64 maximum, so it becomes f64.
  const Case cases[] = {
      {"1e-400", 0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"4.9e-324", 4.9e-324},
      {"18446744073709551616", 18446744073709551616.0},
  };
  for (const Case& c : cases) {
    auto r = parse_json(c.text);
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().message;
    ASSERT_EQ(r->type(), Type::kF64) << c.text;
    EXPECT_EQ(r->as_f64(), c.value) << c.text;
  }
  // parse_json_number refuses overflow in either sign, including an exponent too long for any
  // integer type.
  for (const char* text : {"1e400", "-1e400", "1e99999999999999999999999"}) {
    EXPECT_FALSE(parse_json_number(text)) << text;
  }
}

TEST(LiteralTest, ObjectsSortAndKeepTheLastRepeatedKey) {
  auto r = parse_json(R"({"b": 1, "a": 2, "b": 3})");
  ASSERT_TRUE(r.ok());
  const Members& m = r->as_object();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].key, "a");
  EXPECT_EQ(m[1].key, "b");
  EXPECT_EQ(m[1].value.as_u64(), 3u);
}

TEST(LiteralTest, BudgetEndsTheReadAsALimit) {
  struct Case {
    LiteralBudget budget;
    const char* text;
  };
  // In the second and third cases only string text can exceed the small second field: 6 bytes of
  // strings against 5, and the 3-byte key against 2.
  const Case cases[] = {
      {{3, kMaxValueBytes, nullptr}, "[1, 2, 3]"},
      {{10, 5, nullptr}, R"(["abc", "def"])"},
      {{10, 2, nullptr}, R"({"abc": 1})"},
  };
  for (Case c : cases) {
    auto r = parse_json(c.text, c.budget);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_TRUE(r.error().limit) << c.text;
  }
}

// The deepest literal on a thread whose stack cannot hold it: the read
// stops at the thread's stack floor with the depth error, never past it.
void* read_deepest(void* out) {
  // Runs on the new thread, whose stack size the caller chose.
  auto r = parse_json(nested(kMaxLiteralDepth));
  *static_cast<std::string*>(out) = r.ok() ? "ok" : r.error().message;
  return nullptr;
}

TEST(LiteralTest, DeepLiteralStopsAtTheStackFloor) {
  // 32 KiB, 256 KiB and 1 MiB stacks.
  for (size_t stack : {size_t{32} << 10, size_t{256} << 10, size_t{1} << 20}) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, stack), 0);
    std::string result;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, read_deepest, &result), 0);
    // Joined before `result` is read, because only the thread writes it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    // A 32 KiB stack holds far fewer levels; 1 MiB holds them all, in every
    // build; 256 KiB holds them unless the build's frames are large.
    if (stack == size_t{32} << 10) {
      EXPECT_EQ(result, "literal nested too deeply");
    } else if (stack == size_t{1} << 20) {
      EXPECT_EQ(result, "ok");
    } else {
      EXPECT_TRUE(result == "ok" || result == "literal nested too deeply") << result;
    }
  }
}

}  // namespace
}  // namespace jmespath

// Hostile input to the engine: deep expressions and values on a small thread
// stack, interrupts during long parses, bulk work charged by its size.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "lib/base/call_budget.hpp"
#include "lib/base/interrupt.hpp"
#include "lib/jmespath/interpreter.hpp"
#include "lib/jmespath/lexer.hpp"
#include "search_helper.hpp"

namespace jmespath {
namespace {

// Runs `work` on a new thread with a stack of `bytes`.
void on_stack(size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto run = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

std::string repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// An expression whose result nests `levels` lists deep, built by pipes of
// 40 levels each so that no parse goes deep.
std::string piped(size_t levels) {
  std::string out = "`1`";
  while (levels > 0) {
    const size_t k = std::min<size_t>(levels, 40);
    out += " | " + repeat("[", k) + "@" + repeat("]", k);
    levels -= k;
  }
  return out;
}

// Each row ends on a 256 KiB stack with its result or a nesting error:
// parses past the stack, and walks over values to the engine's depth bound
// (equality, contains, to_string, sort keys, conversion out of the engine).
TEST(HostileTest, DeepWorkEndsCleanlyOnASmallStack) {
  const std::string deep = piped(1000);
  const struct {
    std::string expression;
    bool may_succeed;
  } rows[] = {
      {repeat("a[?", 250) + "a" + repeat("]", 250), false},
      {repeat("(", 250) + "a" + repeat(")", 250), false},
      {repeat("!", 250) + "a", false},
      {repeat("{a: ", 120) + "a" + repeat("}", 120), false},
      {deep, true},
      {deep + " | @ == @", true},
      {deep + " | contains([@], @)", true},
      {deep + " | length(to_string(@))", true},
      {deep + " | sort_by([@, @], &to_string(@))", true},
  };
  for (const auto& row : rows) {
    std::string got;
    on_stack(size_t{256} << 10, [&] { got = testing::run_head(row.expression); });
    const bool nested = got.find("nested too deeply") != std::string::npos;
    EXPECT_TRUE(nested || (row.may_succeed && got.rfind("ERR:", 0) != 0))
        << row.expression.substr(0, 40) << ": " << got.substr(0, 200);
  }
}

// An installed poll that counts its calls and reports an interrupt from the
// `interrupt_at`-th on.
struct CountingPoll {
  static inline uint64_t calls = 0;
  static inline uint64_t interrupt_at = 0;
  static bool poll() { return ++calls >= interrupt_at; }

  explicit CountingPoll(uint64_t at) {
    calls = 0;
    interrupt_at = at;
    base::interrupt::install(&poll);
  }
  ~CountingPoll() {
    base::interrupt::install(nullptr);
    base::interrupt::take();
  }
};

// The first token of `text`, read by a lexer alone (a parse also polls as
// it copies the text).
base::Result<Token, Error> first_token(std::string_view text) {
  Ast ast;
  ast.strings.assign(text);
  ast.text_size = static_cast<uint32_t>(text.size());
  base::WorkMeter meter(kMaxSteps, kWorkRates);
  Lexer lexer(text, ast, meter);
  return lexer.next();
}

// Long tokens are scanned in pieces with a poll between them: a token of
// MB polls about once per kPollBytes, and an interrupt ends the
// scan at the poll that found it.
TEST(HostileTest, LongTokensPollAsTheyAreScanned) {
  constexpr size_t kSize = size_t{8} << 20;
  const std::string texts[] = {
      "'" + std::string(kSize, 'x') + "'",
      "'" + repeat("\\x", kSize / 2) + "'",
      "\"" + repeat("\\n", kSize / 2) + "\"",
      "\"" + repeat("\\ud83d\\ude00", kSize / 12) + "\"",
      "`\"" + repeat("\\`", kSize / 2) + "\"`",
      std::string(kSize, 'a'),
      std::string(kSize, ' ') + "a",
      std::string(kSize, '1'),
      "\"" + std::string(kSize, 'x'),
  };
  for (const std::string& text : texts) {
    {
      CountingPoll never(UINT64_MAX);
      static_cast<void>(first_token(text));
      EXPECT_GE(CountingPoll::calls, kSize / kPollBytes - 2) << text.substr(0, 8);
    }
    CountingPoll soon(3);
    auto token = first_token(text);
    ASSERT_FALSE(token.ok()) << text.substr(0, 8);
    EXPECT_EQ(token.error().reason, "Expression interrupted") << text.substr(0, 8);
    EXPECT_EQ(CountingPoll::calls, 3u) << text.substr(0, 8);
  }
}

// Escapes decoded in pieces read exactly as decoded whole, wherever a piece
// ends: surrogate pairs, escaped backslashes and bad escapes included.
TEST(HostileTest, QuotedNamesDecodeAcrossPieces) {
  const std::string unit = "ab\\\\\\\"\\u00e9\\ud83d\\ude00\\n";
  for (size_t pad = 0; pad < 12; ++pad) {
    const std::string body = std::string(kPollBytes - pad, 'x') + repeat(unit, 4);
    const std::string got = testing::run("\"" + body + "\"", "{}");
    EXPECT_EQ(got, "null") << pad;
    const std::string bad = testing::run_head("\"" + std::string(kPollBytes - pad, 'x') + "\\q\"");
    EXPECT_NE(bad.find("Invalid escape in quoted identifier"), std::string::npos) << bad;
  }
  const std::string key = std::string(kPollBytes - 3, 'x') + "\xf0\x9f\x98\x80";
  const std::string doc = "{\"" + key + "\": 7}";
  EXPECT_EQ(testing::run("\"" + std::string(kPollBytes - 3, 'x') + "\\ud83d\\ude00\"", doc), "7");
}

// The units a search spends of the call's budget.
uint64_t units_of(std::string_view expression, std::string_view data) {
  base::CallBudget::Scope scope;
  static_cast<void>(testing::run(expression, data));
  return base::CallBudget::current()->used();
}

// keys() makes a string value per key: it costs several times what copying
// the values does.
TEST(HostileTest, KeysAreChargedForTheStringsTheyMake) {
  std::string data = "{";
  for (int i = 0; i < 100000; ++i) data += (i ? ",\"" : "\"") + std::to_string(i) + "\":0";
  data += "}";
  EXPECT_GE(units_of("keys(@)", data), 4 * units_of("values(@)", data));
}

}  // namespace
}  // namespace jmespath

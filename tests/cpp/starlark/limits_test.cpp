// Hostile programs end quickly with a clear error naming the limit.
#include "lib/starlark/limits.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "lib/base/call_budget.hpp"
#include "lib/starlark/eval.hpp"
#include "tests/cpp/cpu_time.hpp"

namespace starlark {
namespace {

// One case: a label for failure messages, the program, the expected failure kind, and a substring
// the error text must contain.
struct Hostile {
  const char* what;
  std::string program;
  const char* kind;  // "PARSE" or "EVAL"
  const char* text;  // part of the error
};

// An n of zero or less gives an empty string.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `format` with one %d, for i in [0, n).
std::string numbered(const char* format, int n) {
  // Each piece goes through a 64-byte buffer, and snprintf truncates anything longer. For example,
  // numbered("b%d=1,", 3) gives "b0=1,b1=1,b2=1,".
  std::string out;
  char buf[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, format, i);
    out += buf;
  }
  return out;
}

TEST(Limits, HostileProgramsEndCleanly) {
  std::string million_statements;
  // Six bytes per statement gives six million bytes of text.
  for (int i = 0; i < 1'000'000; ++i) million_statements += "x = 1\n";
  // "**" is not in the grammar, so 10**12 fails to parse. A flat chain of 5000 additions still
  // counts as expression depth. The repeated keyword and parameter come after 50000 others and sit
  // in dead code or a definition, so they must be found while parsing. The last program is
  // kMaxProgramBytes plus two quote bytes.
  const Hostile cases[] = {
      {"huge loop", "for i in range(1000000000000): pass", "EVAL", "step limit exceeded"},
      {"power operator", "for i in range(10**12): pass", "PARSE", "got '**'"},
      {"huge string", "\"x\" * (1 << 40)", "EVAL", "memory limit exceeded"},
      {"huge shift", "1 << 100000000", "EVAL", "memory limit exceeded: int wider than"},
      {"big int growth", "x = 3\nfor i in range(100): x = x * x\nx", "EVAL",
       "memory limit exceeded: int wider than"},
      {"list growth", "x = [0]\nfor i in range(40): x = x + x", "EVAL", "memory limit exceeded"},
      {"append loop", "x = []\nfor i in range(100000000): x.append(i)", "EVAL",
       "memory limit exceeded"},
      {"nested brackets", std::string(100000, '[') + std::string(100000, ']'), "PARSE",
       "nesting limit exceeded"},
      {"nested parentheses", std::string(5000, '(') + "1" + std::string(5000, ')'), "PARSE",
       "nesting limit exceeded"},
      {"unary chain", std::string(100000, '-') + "1", "PARSE", "nesting limit exceeded"},
      {"not chain",
       [] {
         std::string s;
         // Each "not " nests one more unary operator around x.
         for (int i = 0; i < 10000; ++i) s += "not ";
         return s + "x";
       }(),
       "PARSE", "nesting limit exceeded"},
      {"long sum",
       [] {
         std::string s = "1";
         // Depth comes from the chain of binary operators, not from brackets.
         for (int i = 0; i < 5000; ++i) s += " + 1";
         return s;
       }(),
       "PARSE", "nesting limit exceeded: expression deeper than"},
      {"nested blocks",
       [] {
         std::string s;
         // Line i is indented i spaces, giving 500 nested if blocks with pass at depth 500.
         for (int i = 0; i < 500; ++i) s += std::string(i, ' ') + "if True:\n";
         return s + std::string(500, ' ') + "pass\n";
       }(),
       "PARSE", "nesting limit exceeded"},
      {"million statements", million_statements, "PARSE", "program size limit exceeded"},
      {"recursion", "def f(n): return f(n + 1)\nf(0)", "EVAL", "call depth limit exceeded"},
      {"mutual recursion", "def f(n): return g(n)\ndef g(n): return f(n)\nf(0)", "EVAL",
       "call depth limit exceeded"},
      {"deep value", "x = []\nfor i in range(100000): x = [x]\nstr(x)", "EVAL",
       "nesting limit exceeded: values nested"},
      {"deep equality", "x = []\ny = []\nfor i in range(5000):\n  x = [x]\n  y = [y]\nx == y",
       "EVAL", "nesting limit exceeded"},
      {"quadratic string", "s = ''\nfor i in range(1000000): s += 'abcdefgh'", "EVAL",
       "memory limit exceeded"},
      {"sort callbacks", "sorted(range(10000000), key=lambda x: -x)", "EVAL", "limit exceeded"},
      {"repr blow-up", "x = ['a' * 1000000] * 100\ny = [x] * 100\nstr(y)", "EVAL",
       "memory limit exceeded"},
      // A pair that passes a limit when read keeps the limit's error, not
      // "not iterable".
      {"dict pair too big", "dict([range(10000000000)])", "EVAL", "memory limit exceeded"},
      {"update pair too big", "{}.update([range(10000000000)])", "EVAL", "memory limit exceeded"},
      {"comprehension clauses", "[1 " + repeat("for a in [1] ", 45000) + "]", "EVAL",
       "nesting limit exceeded"},
      {"dict comprehension clauses", "{1: 1 " + repeat("for a in [1] ", 45000) + "}", "EVAL",
       "nesting limit exceeded"},
      {"for-if clauses", "[1 " + repeat("for a in [1] if a ", 30000) + "]", "EVAL",
       "nesting limit exceeded"},
      {"repeated keyword late in a long call",
       "if False:\n  f(" + repeat("a=1,", 1) + numbered("b%d=1,", 50000) + "a=2)", "PARSE",
       "keyword argument a repeated"},
      {"repeated parameter late in a long list",
       "def f(a, " + numbered("b%d, ", 50000) + "a): pass", "PARSE", "duplicate parameter: a"},
      {"program text", "\"" + std::string(kMaxProgramBytes, 'a') + "\"", "PARSE",
       "program size limit exceeded"},
  };
  for (const Hostile& h : cases) {
    // Only this thread's CPU time is measured, so the bound covers the evaluator's own work.
    const double start = test_support::thread_cpu_seconds();
    Evaluation ev(h.program);
    auto r = ev.run();
    const double seconds = test_support::thread_cpu_seconds() - start;
    ASSERT_FALSE(r.ok()) << h.what;
    // Every kind other than kParse is reported as "EVAL".
    const char* kind = r.error().kind == Failure::Kind::kParse ? "PARSE" : "EVAL";
    EXPECT_STREQ(kind, h.kind) << h.what << "\n" << r.error().text.substr(0, 500);
    // Only the first 500 bytes are printed, since some of these programs run to megabytes.
    EXPECT_NE(r.error().text.find(h.text), std::string::npos) << h.what << "\n"
                                                              << r.error().text.substr(0, 500);
    // cpu_allowance scales the three-second bound.
    EXPECT_LT(seconds, test_support::cpu_allowance(3.0)) << h.what;
  }
}

// Single operations whose work grows with their operands' size: repeated
// under the step limit, each program must end at that limit (or the heap's),
// because the work itself is charged, and within the call budget's units.
// Its CPU time is the backstop against work the steps undercount (alone,
// each takes under half a second).
TEST(Limits, BulkWorkIsChargedAsSteps) {
  // t is 8 MiB of 'a'. w is four million copies of a two-byte UTF-8 character, also 8 MiB, so its
  // code point positions differ from its byte offsets.
  const std::string text = "t = 'a' * (1 << 23)\n";
  const std::string wide = "w = '\u00e9' * (1 << 22)\n";
  // Most searches use needles that end in "ba" or start with "ab". t holds only 'a', so no needle
  // ever matches and each search runs over all of t. The big-integer cases use operands tens of
  // thousands of bits wide.
  const struct {
    const char* what;
    std::string program;
  } cases[] = {
      {"find", text + "n = 'a' * 1000 + 'ba'\n[t.find(n) for i in range(1000)]"},
      {"rfind", text + "n = 'ab' + 'a' * 1000\n[t.rfind(n) for i in range(1000)]"},
      {"count", text + "[t.count('a' * 1000 + 'ba') for i in range(1000)]"},
      {"in", text + "n = 'a' * (1 << 20) + 'b'\n[n in t for i in range(1000)]"},
      {"split", text + "[t.split('a' * 1000 + 'ba') for i in range(1000)]"},
      {"rsplit", text + "[t.rsplit('ab' + 'a' * 1000) for i in range(1000)]"},
      {"replace", text + "[t.replace('a' * 1000 + 'ba', '') for i in range(1000)]"},
      {"strip with a long set",
       text + "c = 'b' * (1 << 20) + 'a'\n[t.strip(c) for i in range(1000)]"},
      {"hash", "s = 'a' * (1 << 24)\n[hash(s) for i in range(1000)]"},
      {"list equality", "a = [1] * 1000000\nb = [1] * 1000000\n[a == b for i in range(1000)]"},
      {"list order", "a = [1] * 1000000\nb = [1] * 1000000\n[a < b for i in range(1000)]"},
      {"shared lists",
       "x = list(range(1000))\ny = [x] * 1000\nz = [list(x)] * 1000\n[y] * 1000 == [z] * 1000"},
      {"dict equality",
       "a = {i: i for i in range(100000)}\nb = dict(a)\n[a == b for i in range(1000)]"},
      {"tuple key", "k = tuple([1] * 1000000)\nd = {}\n[d.get(k) for i in range(1000)]"},
      {"list membership", "a = [1] * 1000000\n[2 in a for i in range(1000)]"},
      {"list index", "a = [1] * 1000000 + [2]\n[a.index(2) for i in range(1000)]"},
      {"string equality",
       "s = 'a' * (1 << 24)\nu = 'a' * (1 << 24)\n[s == u for i in range(10000)]"},
      {"code point index", wide + "[w[-2] for i in range(100000)]"},
      {"code point slice", wide + "[w[-2:] for i in range(100000)]"},
      {"classify", wide + "[w.isalpha() for i in range(1000)]"},
      {"big multiply", "x = (1 << 32000) - 1\n[x * x for i in range(1000000)]"},
      {"big divide", "x = (1 << 65000) - 1\ny = (1 << 32000) - 7\n[x % y for i in range(1000000)]"},
      {"big compare", "x = (1 << 65000) - 1\ny = x - 1\n[x < y for i in range(10000000)]"},
      {"big to text", "x = (1 << 65000) - 1\n[len(str(x)) for i in range(100000)]"},
      {"int from text", "s = '7' * 19000\n[int(s) for i in range(100000)]"},
  };
  for (const auto& c : cases) {
    // Opened per case. spent() must stay false, so the step or memory limit has to end the program
    // before the call budget runs out.
    const base::CallBudget::Scope budget;
    const double start = test_support::thread_cpu_seconds();
    Evaluation ev(c.program);
    auto r = ev.run();
    const double seconds = test_support::thread_cpu_seconds() - start;
    ASSERT_FALSE(r.ok()) << c.what;
    const std::string& text_out = r.error().text;
    // Either limit counts, because some cases hit the heap before the steps run out.
    EXPECT_TRUE(text_out.find("step limit exceeded") != std::string::npos ||
                text_out.find("memory limit exceeded") != std::string::npos)
        << c.what << "\n"
        << text_out.substr(0, 300);
    EXPECT_FALSE(budget.spent()) << c.what;
    EXPECT_LT(seconds, test_support::cpu_allowance(3.0)) << c.what;
  }
}

// The program builds, groups, concatenates and sorts a few thousand items, and must stay far
// inside the limits.
TEST(Limits, ReasonableProgramsStayWellInside) {
  // A few thousand items of work, as the system's expressions do.
  Evaluation ev(
      "data = [{'id': i, 'name': 'item%d' % i, 'score': i * 0.5} for i in range(5000)]\n"
      "by = {}\n"
      "for d in data:\n"
      "  by.setdefault(d['id'] % 10, []).append(d['score'])\n"
      "s = ''\n"
      "for i in range(2000):\n"
      "  s += str(i)\n"
      "[sum(v) for v in by.values()], len(s), sorted([d['name'] for d in data])[:2]");
  auto r = ev.run();
  ASSERT_TRUE(r.ok()) << r.error().text;
  // Under a tenth of kMaxSteps and a quarter of kMaxHeapBytes, leaving headroom for real
  // expressions of this size.
  EXPECT_LT(ev.thread().steps(), kMaxSteps / 10);
  EXPECT_LT(ev.heap().used(), kMaxHeapBytes / 4);
}

// Recursion is bounded by the native stack as well as by level counts: on a
// thread with a 1 MiB stack, deep programs end with a result or a nesting
// error (a sanitized build's larger frames reach the stack's floor first),
// and an elif chain of any length runs.
TEST(Limits, DeepProgramsHoldOnASmallStack) {
  struct Row {
    std::string program;
    bool may_fail;  // with the nesting error
  };
  // In order: 6000 comprehension clauses, 45000 elif branches that must run, recursion through
  // nested comprehensions 199 calls deep, and two lists nested 990 deep that are printed, compared
  // for equality and ordered.
  static const Row rows[] = {
      {"[1 " + repeat("for a in [1] ", 6000) + "]", true},
      {"x = 0\nif x == 1:\n  pass\n" + repeat("elif x == 1:\n  pass\n", 45000) + "x", false},
      {"def f(n):\n  return [f(n - 1) for a in [1] for b in [1] if n] if n else 0\nf(199)", true},
      {"x = []\nfor i in range(990):\n  x = [x]\ny = []\nfor i in range(990):\n  y = [y]\n"
       "[str(x), x == y, x < y]",
       true},
  };
  // Static so the captureless lambda can reach it. Failures are collected on the worker thread and
  // checked here only after the join.
  static std::string failures;
  // Has no captures, so it converts to the start-function pointer that pthread_create takes.
  auto body = [](void*) -> void* {
    for (const Row& row : rows) {
      Evaluation ev(row.program);
      auto r = ev.run();
      const bool ok = r.ok() || (row.may_fail && r.error().text.find("nesting limit exceeded") !=
                                                     std::string::npos);
      if (!ok) failures += row.program.substr(0, 80) + "\n";
    }
    return nullptr;
  };
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // 1 MiB for the worker's stack, smaller than a main thread's usual default.
  pthread_attr_setstacksize(&attr, size_t{1} << 20);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, body, nullptr), 0);
  // Joining before reading failures orders the worker's writes before the check below.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(failures, "");
}

}  // namespace
}  // namespace starlark

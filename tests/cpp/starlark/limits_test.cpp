// Hostile programs end quickly with a clear error naming the limit.
#include "lib/starlark/limits.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "lib/starlark/eval.hpp"

namespace starlark {
namespace {

struct Hostile {
  const char* what;
  std::string program;
  const char* kind;  // "PARSE" or "EVAL"
  const char* text;  // part of the error
};

TEST(Limits, HostileProgramsEndCleanly) {
  std::string million_statements;
  for (int i = 0; i < 1'000'000; ++i) million_statements += "x = 1\n";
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
         for (int i = 0; i < 10000; ++i) s += "not ";
         return s + "x";
       }(),
       "PARSE", "nesting limit exceeded"},
      {"long sum",
       [] {
         std::string s = "1";
         for (int i = 0; i < 5000; ++i) s += " + 1";
         return s;
       }(),
       "PARSE", "nesting limit exceeded: expression deeper than"},
      {"nested blocks",
       [] {
         std::string s;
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
  };
  for (const Hostile& h : cases) {
    auto start = std::chrono::steady_clock::now();
    Evaluation ev(h.program);
    auto r = ev.run();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_FALSE(r.ok()) << h.what;
    const char* kind = r.error().kind == Failure::Kind::kParse ? "PARSE" : "EVAL";
    EXPECT_STREQ(kind, h.kind) << h.what << "\n" << r.error().text.substr(0, 500);
    EXPECT_NE(r.error().text.find(h.text), std::string::npos) << h.what << "\n"
                                                              << r.error().text.substr(0, 500);
    EXPECT_LT(seconds, 5.0) << h.what;
  }
}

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
  EXPECT_LT(ev.thread().steps(), kMaxSteps / 10);
  EXPECT_LT(ev.heap().used(), kMaxHeapBytes / 4);
}

}  // namespace
}  // namespace starlark

// Time per evaluation of typical expression programs: parse, module
// creation with the input converted from JSON, evaluation, and conversion of
// the result back to JSON (starlark_eval_json does all of it).
//
// Usage: starlark_bench [iterations]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/json/value.hpp"
#include "lib/starlark/convert.hpp"

namespace {

// Builds an object with a, b and items. Item i has name "item<i>", score i % 37, weight 0.25 * i,
// and tags ["a", "b"]. For example, item 40 has score 3 and weight 10.0.
json::Value make_input(int items) {
  json::Array list;
  for (int i = 0; i < items; ++i) {
    json::Object o;
    o.push_back("name", json::Value("item" + std::to_string(i)));
    o.push_back("score", json::Value(static_cast<int64_t>(i % 37)));
    o.push_back("weight", json::Value(0.25 * i));
    o.push_back("tags", json::Value(json::Array{json::Value("a"), json::Value("b")}));
    list.push_back(json::Value(std::move(o)));
  }
  json::Object in;
  in.push_back("a", json::Value(static_cast<int64_t>(7)));
  in.push_back("b", json::Value(2.5));
  in.push_back("items", json::Value(std::move(list)));
  return json::Value(std::move(in));
}

struct Program {
  const char* name;
  const char* text;
};

// The programs read only a, b and items. "string methods" slices the first 100 items, so its
// 300-item time does not scale with the input.
const Program kPrograms[] = {
    {"arithmetic", "input['a'] * 2 + input['b'] / 3 - abs(-4) + round(input['b'])"},
    {"comprehension", "[x['score'] * 2 for x in input['items'] if x['score'] > 10]"},
    {"dict building", "{x['name']: x['weight'] for x in input['items']}"},
    {"string methods",
     "', '.join([x['name'].upper().replace('ITEM', 'i') for x in input['items'][:100]])"},
    {"def and loop",
     "def total(items):\n"
     "  t = 0.0\n"
     "  for x in items:\n"
     "    if 'a' in x['tags']:\n"
     "      t += x['weight'] * x['score']\n"
     "  return t\n"
     "total(input['items'])"},
    {"sum native", "sum([x['weight'] for x in input['items']])"},
    {"arithmetic def",
     "def f(n):\n"
     "  t = 0\n"
     "  for i in range(n):\n"
     "    t = t + i * 3 % 7 - (i // 5)\n"
     "  return t\n"
     "f(2000)"},
    {"recursion 50",
     "def depth(n):\n"
     "  if n == 0:\n"
     "    return 0\n"
     "  return 1 + depth(n - 1)\n"
     "[depth(48) for _ in range(40)][0]"},
    {"loop 10000",
     "def run():\n"
     "  out = []\n"
     "  for i in range(10000):\n"
     "    if i % 3 == 0:\n"
     "      out.append(i)\n"
     "  return len(out)\n"
     "run()"},
};

}  // namespace

// Times each program against a 3-item and a 300-item input, 2000 evaluations by default. It
// reports the mean microseconds per evaluation, one row per program.
int main(int argc, char** argv) {
  int iterations = argc > 1 ? std::atoi(argv[1]) : 2000;
  json::Value small = make_input(3);
  json::Value input = make_input(300);
  std::printf("%-16s %12s %12s\n", "program", "3 items", "300 items");
  for (const Program& p : kPrograms) {
    double us[2];
    // Index 0 is the small input and index 1 the large, matching the column order of the header.
    const json::Value* inputs[2] = {&small, &input};
    for (int k = 0; k < 2; ++k) {
      // Warm up (also builds the shared globals).
      if (!starlark::starlark_eval_json(p.text, *inputs[k]).ok()) {
        // A program that fails to evaluate ends the run with status 1 before any timing.
        std::printf("%s failed\n", p.name);
        return 1;
      }
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < iterations; ++i) {
        auto r = starlark::starlark_eval_json(p.text, *inputs[k]);
        // A failure inside the timed loop exits with status 1 without printing that program's row.
        if (!r.ok()) return 1;
      }
      // The elapsed time of the loop is divided by the iteration count, so a count of zero gives
      // NaN or infinity.
      us[k] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                  .count() /
              iterations;
    }
    std::printf("%-16s %10.1fus %10.1fus\n", p.name, us[0], us[1]);
  }
  return 0;
}

#include "lib/jmespath/interpreter.hpp"

#include <gtest/gtest.h>

#include "lib/base/call_budget.hpp"
#include "lib/jmespath/convert.hpp"
#include "lib/jmespath/expression.hpp"
#include "search_helper.hpp"
#include "tests/cpp/cpu_time.hpp"

namespace jmespath {
namespace {

using testing::run;
using testing::run_head;

struct Case {
  const char* expression;
  const char* data;
  const char* expected;
};

TEST(InterpreterTest, Evaluation) {
  const Case cases[] = {
      // Projections drop null results; map-like functions do not.
      {"a[*].b", R"({"a": [{"b": 1}, {"c": 2}, {"b": null}, {"b": false}]})", "[1,false]"},
      {"a[*]", R"({"a": [1, null, 2]})", "[1,2]"},
      {"a[*]", R"({"a": {"x": 1}})", "null"},
      // Object values come in ascending key order, whatever the input order.
      {"*", R"({"b": 1, "a": 2, "c": 3})", "[2,1,3]"},
      {"@", R"({"b": 1, "a": {"d": 1, "c": 2}})", R"({"a":{"c":2,"d":1},"b":1})"},
      // Built objects are sorted too; a repeated key keeps the last value.
      {"{b: a, a: b}", R"({"a": 1, "b": 2})", R"({"a":2,"b":1})"},
      {"{a: `1`, a: `2`}", "{}", R"({"a":2})"},
      // Multi-selects of null are null.
      {"missing.[a, b]", "{}", "null"},
      {"missing.{a: a}", "{}", "null"},
      {"[missing, a]", R"({"a": 1})", "[null,1]"},
      // Flatten merges one level only.
      {"a[]", R"({"a": [1, [2, [3]], []]})", "[1,2,[3]]"},
      {"a[][]", R"({"a": [1, [2, [3]]]})", "[1,2,3]"},
      // Filters keep elements whose condition is truthy; 0 is truthy.
      {"a[?@]", R"({"a": [0, "", [], {}, false, null, 0.0, "x"]})", R"([0,0.0,"x"])"},
      {"a[?b > `1`].c", R"({"a": [{"b": 1, "c": 1}, {"b": 2, "c": 2}, {"b": "3", "c": 3}]})",
       "[2]"},
      // Pipes stop projections.
      {"a[*].b | [0]", R"({"a": [{"b": 1}, {"b": 2}]})", "1"},
      {"a[*].b[0]", R"({"a": [{"b": [1]}, {"b": [2]}]})", "[1,2]"},
      {"a.*.b.c", R"({"a": {"x": {"b": {"c": 1}}}})", "[1]"},
      {"foo[*].{a: b}.a", R"({"foo": [{"b": 1}, {"b": 2}]})", "[1,2]"},
      {"foo[*].[b][0]", R"({"foo": [{"b": 1}, {"b": 2}]})", "[1,2]"},
      // and / or return an operand; not returns a boolean.
      {"a || b", R"({"a": [], "b": 0})", "0"},
      {"a && b", R"({"a": "", "b": 0})", "\"\""},
      {"!a", R"({"a": 0})", "false"},
      // Indexes and slices.
      {"a[-1]", R"({"a": [1, 2, 3]})", "3"},
      {"a[-4]", R"({"a": [1, 2, 3]})", "null"},
      {"a[3]", R"({"a": [1, 2, 3]})", "null"},
      {"a[::-1]", R"({"a": [1, 2, 3]})", "[3,2,1]"},
      // A slice after an index projects as any slice does, dropping nulls.
      {"a[0][:]", R"({"a": [[null, 1]]})", "[1]"},
      {"a[0][:].b", R"({"a": [[{"b": 1}, {"b": 2}]]})", "[1,2]"},
      // A name longer than a free lookup, on an empty object (found by
      // fuzz_jmespath: its probes were counted with clz of zero).
      {"not_null(uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu, a)",
       R"({"a": {}})", "{}"},
      {"a[5:1:-2]", R"({"a": [0, 1, 2, 3, 4, 5, 6]})", "[5,3]"},
      {"a[-100:100]", R"({"a": [1, 2]})", "[1,2]"},
      {"a[::9223372036854775807]", R"({"a": [1, 2, 3]})", "[1]"},
      {"a[::-9223372036854775808]", R"({"a": [1, 2, 3]})", "[3]"},
      {"a[-9223372036854775808:9223372036854775807]", R"({"a": [1, 2]})", "[1,2]"},
      {"a[1:2]", R"({"a": "text"})", "null"},
      // Comparisons compare numbers exactly across kinds.
      {"`1` == `1.0`", "{}", "true"},
      {"`9007199254740993` == `9007199254740992`", "{}", "false"},
      {"`9007199254740993` > `9007199254740992.0`", "{}", "true"},
      {"`-1` < `18446744073709551615`", "{}", "true"},
      {"`18446744073709551615` < `1.8446744073709552e19`", "{}", "true"},
      {"`[1, {\"a\": 2}]` == `[1.0, {\"a\": 2.0}]`", "{}", "true"},
      {"`{\"a\": 1, \"b\": 2}` == `{\"b\": 2, \"a\": 1}`", "{}", "true"},
      // Ordering is for numbers only.
      {"'a' < 'b'", "{}", "null"},
      {"`null` >= `null`", "{}", "null"},
      // Number kinds survive a search: integers stay integers, floats floats.
      {"[a, b, c]", R"({"a": 1, "b": -1, "c": 1.0})", "[1,-1,1.0]"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.expression, c.data), c.expected) << c.expression;
}

TEST(InterpreterTest, ContextDocumentKeysAreSorted) {
  const char* doc =
      R"({"input": {"b": 1, "a": 2}, "output": null, "map": 0, "tasks_min": null,
          "tasks_max": null, "depth": null, "name": null, "spec": null})";
  EXPECT_EQ(run("keys(@)", doc),
            R"(["depth","input","map","name","output","spec","tasks_max","tasks_min"])");
  EXPECT_EQ(run("length(@)", doc), "8");
  EXPECT_EQ(run("values(input)", doc), "[2,1]");
  EXPECT_EQ(run("map == `0`", doc), "true");
  EXPECT_EQ(run("type(map)", doc), "\"number\"");
}

TEST(InterpreterTest, ResultNumberKindsOnConversion) {
  // Non-negative integers come back u64 and negative ones i64, whichever
  // kind the engine held; floats stay floats.
  auto r = search_json("[`5`, `-5`, abs(`-5`), `5.0`]", json::Value(json::Object()));
  ASSERT_TRUE(r.ok());
  const json::Array& a = r->as_array();
  EXPECT_TRUE(a[0].is_u64());
  EXPECT_TRUE(a[1].is_i64());
  EXPECT_TRUE(a[2].is_u64());
  EXPECT_TRUE(a[3].is_f64());
}

TEST(InterpreterTest, StepLimitStopsExponentialPrograms) {
  // Each nested filter multiplies the work by four while the result stays small.
  std::string expr = "@";
  for (int i = 0; i < 20; ++i) expr = "[@,@,@,@][?" + expr + "]";
  auto e = Expression::parse(expr);
  ASSERT_TRUE(e.ok());
  const base::CallBudget::Scope budget;
  const double start = test_support::thread_cpu_seconds();
  auto r = e->search(Value::u64(1));
  EXPECT_LT(test_support::thread_cpu_seconds() - start, test_support::cpu_allowance(5.0));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().reason, "Evaluation step limit exceeded");
  EXPECT_EQ(r.error().code, ErrorCode::kLimit);
  // The meter charges the steps it took to the budget: the limit's, no more.
  EXPECT_LE(base::CallBudget::current()->used(), (kMaxSteps + 1) * kWorkRates.step_cost);
}

// `n` copies of `call` in one multi-select list.
std::string repeated(const std::string& call, int n) {
  std::string out = "[";
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + call;
  return out + "]";
}

// Work that grows with the operands' size is charged as steps, so that the
// step limit bounds time: each search ends with its result or at the limit,
// within the call budget's units; its CPU time is the backstop against work
// the steps undercount (alone, each takes under half a second).
TEST(InterpreterTest, BulkWorkIsChargedAsSteps) {
  const std::string text(size_t{8} << 20, 'a');
  Array numbers;
  for (int i = 0; i < 60000; ++i) numbers.push_back(Value::u64(static_cast<uint64_t>(i)));
  std::string numbers_json = "[";
  for (int i = 0; i < 60000; ++i) numbers_json += (i ? "," : "") + std::to_string(i);
  numbers_json += "]";
  Array long_strings;
  for (int i = 0; i < 300; ++i)
    long_strings.push_back(Value::string(std::string(100000, 'x') + std::to_string(i)));
  Array skinny(100000, Value::array({}));
  skinny.push_back(Value::array(Array(100000, Value::u64(0))));
  Members data;
  data.push_back({"text", Value::string(text)});
  data.push_back({"needle", Value::string(std::string(64 << 10, 'a') + "b")});
  data.push_back({"short", Value::string(std::string(1000, 'a') + "ba")});
  data.push_back({"numbers", Value::array(numbers)});
  data.push_back({"copy", Value::array(numbers)});
  data.push_back({"strings", Value::array(long_strings)});
  data.push_back({"skinny", Value::array(skinny)});
  data.push_back({"words", Value::array(Array(100000, Value::string(std::string(1000, 'w'))))});
  const Value doc = Value::object(std::move(data));
  const struct {
    const char* what;
    std::string expression;
    bool at_limit;  // ends at the step limit, else with a result
  } cases[] = {
      {"one long search", "contains(text, needle)", false},
      {"many searches", repeated("contains(text, short)", 2000), true},
      {"each of a long literal", "numbers[?contains(`" + numbers_json + "`, @)]", true},
      {"equal arrays", repeated("numbers == copy", 2000), true},
      {"sorting long strings", repeated("sort(strings)", 200), true},
      {"maximum of long strings", repeated("max(strings)", 2000), true},
      {"writing text", repeated("length(to_string(text))", 2000), true},
      {"joining", repeated("length(join(',', words))", 2000), true},
      {"rows of skinny columns", "zip_map(&length(@), skinny)", true},
  };
  for (const auto& c : cases) {
    auto e = Expression::parse(c.expression);
    ASSERT_TRUE(e.ok()) << c.what;
    const base::CallBudget::Scope budget;
    const double start = test_support::thread_cpu_seconds();
    auto r = e->search(doc);
    EXPECT_LT(test_support::thread_cpu_seconds() - start, test_support::cpu_allowance(3.0))
        << c.what;
    EXPECT_FALSE(budget.spent()) << c.what;
    if (c.at_limit) {
      ASSERT_FALSE(r.ok()) << c.what;
      EXPECT_EQ(r.error().reason, "Evaluation step limit exceeded") << c.what;
    } else {
      EXPECT_TRUE(r.ok()) << c.what;
    }
  }
}

TEST(InterpreterTest, ValueLimitsStopExplodingResults) {
  // Sharing makes [@,@,@,@] cheap; the node count still grows fourfold.
  std::string expr = "@";
  for (int i = 0; i < 12; ++i) expr += " | [@,@,@,@]";
  EXPECT_EQ(run_head(expr, "1").substr(0, 35), "ERR:Runtime error: Value too large ");
  // Shared strings count their bytes once per reference.
  std::string big(1 << 20, 'x');
  std::string list = "[";
  for (int i = 0; i < 300; ++i) list += i ? ",@" : "@";
  list += "]";
  EXPECT_EQ(run_head(list, "\"" + big + "\"").substr(0, 35), "ERR:Runtime error: Value too large ");
  EXPECT_EQ(run_head("join('', " + list + ")", "\"" + big + "\"").substr(0, 35),
            "ERR:Runtime error: Value too large ");
}

TEST(InterpreterTest, ValueDepthIsBounded) {
  // Expressions add at most a few levels to their input, so a deep result
  // needs a deep input: wrapping one near the limit must fail cleanly.
  Value v;
  for (uint32_t i = 0; i + 2 < kMaxValueDepth; ++i) v = Value::array(Array{v});
  auto e = Expression::parse("[[[[@]]]]");
  ASSERT_TRUE(e.ok());
  auto r = e->search(v);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().reason, "Value nested too deeply");
  EXPECT_TRUE(Expression::parse("[@]")->search(v).ok());
}

TEST(InterpreterTest, EvaluationDepthIsBounded) {
  // A long subexpression chain parses (no parser recursion) but would recurse
  // deeply when evaluated.
  std::string expr = "a";
  for (int i = 0; i < 20000; ++i) expr += ".a";
  EXPECT_EQ(run_head(expr, R"({"a": 1})").substr(0, 52),
            "ERR:Runtime error: Expression nested too deeply (lin");
  // Within the bound the chain evaluates.
  std::string ok = "a";
  for (uint32_t i = 0; i + 10 < kMaxEvalDepth; ++i) ok += ".a";
  EXPECT_EQ(run(ok, R"({"a": 1})"), "null");
}

TEST(InterpreterTest, DeepInputIsRefused) {
  json::Value deep;
  for (uint32_t i = 0; i < kMaxValueDepth + 10; ++i)
    deep = json::Value(json::Array{std::move(deep)});
  auto r = search_json("@", deep);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Runtime error: Value nested too deeply (line 0, column 0)\n@\n^\n");
  // A deep engine value handed to search directly is refused the same way.
  Value v;
  for (uint32_t i = 0; i < kMaxValueDepth + 10; ++i) v = Value::array(Array{v});
  auto e = Expression::parse("@");
  ASSERT_TRUE(e.ok());
  EXPECT_FALSE(e->search(v).ok());
}

TEST(InterpreterTest, NanNeverBreaksSortingOrComparison) {
  // inf + -inf is NaN; it must sort deterministically and compare unordered.
  const char* nan = "sum([sum(`[1e308, 1e308]`), sum(`[-1e308, -1e308]`)])";
  std::string arr = std::string("[") + nan + ", `1`, " + nan + ", `0`]";
  EXPECT_EQ(run("sort(" + arr + ")"), "[0,1,null,null]");
  EXPECT_EQ(run("max(" + arr + ")"), "null");
  EXPECT_EQ(run("min(" + arr + ")"), "0");
  EXPECT_EQ(run(std::string(nan) + " == " + nan), "false");
  EXPECT_EQ(run(std::string(nan) + " < `1`"), "false");
  EXPECT_EQ(run("sort_by(`[3, 1, 2]`, &" + std::string(nan) + ")"), "[3,1,2]");
}

}  // namespace
}  // namespace jmespath

// The conversions between JSON values and Starlark values, the scalar
// conversions with their fixed texts, and the JSON entry point.
#include "lib/starlark/convert.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lib/json/parse.hpp"
#include "lib/json/write.hpp"
#include "lib/starlark/eval.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

// Parses test input text, marking the current test as failed without stopping it when the text is
// not valid JSON; in that case it returns a default json::Value so the caller can go on and report
// further mismatches.
json::Value parse_json(const std::string& text) {
  auto r = json::parse(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? std::move(r).value() : json::Value();
}

// Runs `program` with `input` and gives the compact JSON of the result or
// the error text.
std::string eval_json(const std::string& program, const std::string& input = "null") {
  // Both outcomes come back as one string, so each case needs only a single comparison whether it
  // expects a value or a failure.
  auto r = starlark_eval_json(program, parse_json(input));
  if (!r.ok()) return r.error();
  return json::to_compact(r.value());
}

TEST(JsonToStarlark, Values) {
  struct Case {
    const char* input;
    const char* repr;  // what the program sees
  };
  // Integers from -9223372036854775808 up to 9223372036854775807 stay ints, while
  // 9223372036854775808 (2^63) and 18446744073709551615 become floats printed with shortest
  // round-trip digits; object keys keep the order they had in the input text rather than being
  // sorted.
  const Case cases[] = {
      {"null", "None"},
      {"true", "True"},
      {"\"h\\u00e9\"", "\"hé\""},
      {"9223372036854775807", "9223372036854775807"},
      {"9223372036854775808", "9.223372036854776e+18"},
      {"18446744073709551615", "1.8446744073709552e+19"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"1.5", "1.5"},
      {"-0.0", "-0.0"},
      {"[1, [2, {}]]", "[1, [2, {}]]"},
      {"{\"b\": 1, \"a\": 2}", "{\"b\": 1, \"a\": 2}"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh Evaluation whose program is just `input`, so the value of the run is
    // the converted value itself.
    Evaluation ev("input");
    ev.set_global("input", json_to_starlark(ev, parse_json(c.input)));
    auto r = ev.run();
    ASSERT_TRUE(r.ok()) << c.input;
    std::string out;
    ASSERT_TRUE(write_repr(ev.thread(), r.value(), out));
    EXPECT_EQ(out, c.repr) << c.input;
  }
  // Checks the type as well as the repr: 2^63 arrives as a float, while -2^63, which fits in
  // int64, stays an int; list() of the dict gives its keys in input order.
  EXPECT_EQ(eval_json("type(input)", "9223372036854775808"), "\"float\"");
  EXPECT_EQ(eval_json("type(input)", "-9223372036854775808"), "\"int\"");
  EXPECT_EQ(eval_json("list(input)", "{\"b\": 1, \"a\": 2}"), "[\"b\",\"a\"]");
}

TEST(JsonFromStarlark, Values) {
  struct Case {
    const char* program;
    const char* expected;  // compact JSON or the conversion error
  };
  // Ints beyond int64 but within double range, such as 1 << 63, become floats, while 1 << 1100
  // exceeds double range and is refused. NaN (inf minus inf) and inf are refused, as are tuples,
  // non-string keys, builtins and ranges, even when nested inside a list. A list holding itself
  // trips the depth bound, and a list shared many times trips the size bound.
  const Case cases[] = {
      {"None", "null"},
      {"[True, 0, -1, 9223372036854775807]", "[true,0,-1,9223372036854775807]"},
      {"1 << 63", "9.223372036854776e+18"},
      {"1.5", "1.5"},
      {"-0.0", "-0.0"},
      {"{'b': 1, 'a': [2, 'x']}", "{\"b\":1,\"a\":[2,\"x\"]}"},
      {"input", "{\"b\":1,\"a\":2}"},
      {"1 << 1100", "starlark conversion error: unsupported type: int"},
      {"1e308 * 10 - 1e308 * 10", "starlark conversion error: unsupported type: float"},
      {"1e308 * 10", "starlark conversion error: unsupported type: float"},
      {"(1, 2)", "starlark conversion error: unsupported type: tuple"},
      {"{1: 'a'}", "starlark conversion error: expected string key"},
      {"{'a': [1, (2,)]}", "starlark conversion error: unsupported type: tuple"},
      {"len", "starlark conversion error: unsupported type: builtin_function_or_method"},
      {"range(3)", "starlark conversion error: unsupported type: range"},
      {"x = []\nx.append(x)\nx",
       "starlark conversion error: nesting limit exceeded: values nested "
       "deeper than 1000 levels"},
      {"x = [[1] * 1000]\nx.append(x)\nx",
       "starlark conversion error: nesting limit exceeded: values nested "
       "deeper than 1000 levels"},
      // 16 KB on the heap standing for 10^8 values.
      {"x = list(range(1000))\ny = [x] * 1000\n[y] * 100",
       "starlark conversion error: value too large to convert: it holds itself or expands "
       "beyond 67108864 bytes"},
      {"x = ['a' * 1000000] * 100\n[x] * 100",
       "starlark conversion error: value too large to convert: it holds itself or expands "
       "beyond 67108864 bytes"},
  };
  for (const Case& c : cases) {
    // Every program gets the same dict as input, so the `input` case checks a round trip of JSON
    // through Starlark and back.
    EXPECT_EQ(eval_json(c.program, "{\"b\": 1, \"a\": 2}"), c.expected) << c.program;
  }
}

TEST(JsonEntryPoint, ErrorsCarryTheirPrefix) {
  // Besides `input`, the entry point binds the seven names below, each evaluating to None when no
  // value is given for it.
  EXPECT_EQ(eval_json("input['a'] + 1", "{\"a\": 41}"), "42");
  EXPECT_EQ(eval_json("[output, map, tasks_min, tasks_max, depth, name, spec]"),
            "[null,null,null,null,null,null,null]");
  std::string parse = eval_json("1 +");
  // rfind(prefix, 0) == 0 is a starts-with test: the prefix tells parse failures apart from
  // evaluation failures, and the evaluator's own message follows it.
  EXPECT_EQ(parse.rfind("starlark parse error: error: ", 0), 0u) << parse;
  std::string eval = eval_json("input.x");
  EXPECT_EQ(eval.rfind("starlark evaluation error: error: Object of type `NoneType`", 0), 0u)
      << eval;
  // Input nested beyond the value depth bound fails the evaluation cleanly.
  json::Value deep = json::Array{};
  for (int i = 0; i < 2000; ++i) {
    json::Array wrap;
    wrap.push_back(std::move(deep));
    deep = json::Value(std::move(wrap));
  }
  // Calls starlark_eval_json directly so that the raw error text is inspected.
  auto r = starlark_eval_json("1", deep);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("starlark evaluation error: nesting limit exceeded", 0), 0u)
      << r.error();
}

TEST(ScalarConversions, Texts) {
  // Used only as a heap for the strings, tuples and lists built below; its empty program is never
  // run.
  Evaluation ev("");
  // Runs the program in its own Evaluation and returns either the converted number or the error
  // text of the run or of the conversion.
  auto u64 = [&](const std::string& program) -> std::string {
    Evaluation e(program);
    auto r = e.run();
    if (!r.ok()) return r.error().text;
    auto c = u64_from_starlark(r.value());
    return c.ok() ? std::to_string(c.value()) : c.error();
  };
  EXPECT_EQ(u64("0"), "0");
  EXPECT_EQ(u64("9223372036854775807"), "9223372036854775807");
  // The cases show the order of checks: the type is tested first, so floats and bools both give
  // "expected int", then the sign, then the int64 range; 1 << 63 would fit in a u64 but is still
  // refused by the i64 check.
  EXPECT_EQ(u64("-1"), "expected non-negative int");
  EXPECT_EQ(u64("1 << 63"), "Integer value is too big to fit in i64: 9223372036854775808");
  EXPECT_EQ(u64("-(1 << 63) - 1"), "Integer value is too big to fit in i64: -9223372036854775809");
  EXPECT_EQ(u64("3.0"), "expected int");
  EXPECT_EQ(u64("True"), "expected int");

  EXPECT_EQ(bool_from_starlark(Value::small_int(1)).error(), "expected bool");
  EXPECT_TRUE(bool_from_starlark(Value::boolean(true)).value());
  EXPECT_EQ(string_from_starlark(Value::none()).error(), "expected string");
  EXPECT_EQ(string_from_starlark(ev.string("abc")).value(), "abc");

  Value items[] = {ev.string("a"), Value::small_int(2)};
  // A tuple is not accepted where a list is expected, even when its items would convert.
  EXPECT_EQ(list_from_starlark(ev.tuple(items)).error(), "expected list");
  EXPECT_EQ(list_from_starlark(ev.list({})).value().size(), 0u);
  // The list rule reports the first failing item's error.
  auto strings = vector_from_starlark<std::string>(ev.list(items), string_from_starlark);
  EXPECT_EQ(strings.error(), "expected string");
  // None converts to an empty optional rather than to a string error.
  auto maybe = optional_from_starlark<std::string>(Value::none(), string_from_starlark);
  EXPECT_FALSE(maybe.value().has_value());
}

TEST(Builder, ValuesBuiltOnTheHeap) {
  // The program reads globals that are set below, so each set_global has to come before run.
  Evaluation ev("[x['k'], len(x), y]");
  Value pairs_key = ev.string("k");
  // Entries keep the order they are given in, which the dict lookup and len in the program rely
  // on.
  std::pair<Value, Value> entries[] = {{pairs_key, ev.list({})}, {ev.string("j"), ev.none()}};
  ev.set_global("x", ev.dict(entries));
  Value t[] = {ev.integer(1), ev.floating(2.5), ev.boolean(false)};
  ev.set_global("y", ev.tuple(t));
  auto r = ev.run();
  ASSERT_TRUE(r.ok());
  std::string out;
  ASSERT_TRUE(write_repr(ev.thread(), r.value(), out));
  // The tuple shows that ints, floats and bools built directly on the heap print as literals
  // would.
  EXPECT_EQ(out, "[[], 2, (1, 2.5, False)]");

  // An unhashable key fails the evaluation instead.
  Evaluation bad("x");
  // Building the dict with a list key returns a value without failing; the failure only comes out
  // of run, as an evaluation error that mentions "not hashable".
  std::pair<Value, Value> wrong[] = {{bad.list({}), bad.none()}};
  bad.set_global("x", bad.dict(wrong));
  auto f = bad.run();
  ASSERT_FALSE(f.ok());
  EXPECT_NE(f.error().text.find("not hashable"), std::string::npos) << f.error().text;
}

}  // namespace
}  // namespace starlark

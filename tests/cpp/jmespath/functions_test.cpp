// The standard functions (number kinds where the JMESPath specification leaves them
// open) and the system's custom functions with their edge cases.
#include <gtest/gtest.h>

#include "lib/base/fault.hpp"
#include "lib/jmespath/expression.hpp"
#include "lib/jmespath/runtime.hpp"
#include "search_helper.hpp"

namespace jmespath {
namespace {

using testing::run;
using testing::run_head;

// One row of a function table: the expression and what run_head must return for it.
struct Case {
  const char* expression;
  const char* expected;  // compact result, or the error's first line after "ERR:"
};

// Runs each row against `data`, which defaults to an empty object so that literals supply the
// arguments. run_head returns only the first line of the output, so error rows compare the message
// without the caret lines.
void check_table(const Case* cases, size_t n, const char* data = "{}") {
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(run_head(cases[i].expression, data), cases[i].expected) << cases[i].expression;
  }
}

// Pins which number kind each function returns. An integer sum stays an integer, but one float
// operand makes it a float ([1, 2.0] gives 3.0). A sum that overflows the integer kinds turns into
// a float (u64 max plus 1 gives 1.8446744073709552e+19). abs of the smallest i64 gives the
// positive u64 value. length counts characters, not bytes: the six-byte literal gives 3.
TEST(FunctionsTest, StandardNumberKinds) {
  const Case cases[] = {
      {"length('a\xC3\xA9\xE2\x9C\x93')", "3"},
      {"length(`{\"a\": 1}`)", "1"},
      {"abs(`-5`)", "5"},
      {"abs(`-9223372036854775808`)", "9223372036854775808"},
      {"abs(`-1.5`)", "1.5"},
      {"abs(`2.0`)", "2.0"},
      {"sum(`[1, 2]`)", "3"},
      {"sum(`[-1, -2]`)", "-3"},
      {"sum(`[1, 2.0]`)", "3.0"},
      {"sum(`[]`)", "0"},
      {"sum(`[9223372036854775807, -9223372036854775808]`)", "-1"},
      {"sum(`[18446744073709551615, 1]`)", "1.8446744073709552e+19"},
      {"sum(`[1.01, 1.2, -1.5]`)", "0.71"},
      {"avg(`[1, 2]`)", "1.5"},
      {"avg(`[2, 2]`)", "2.0"},
      {"avg(`[]`)", "null"},
      {"ceil(`1.5`)", "2"},
      {"ceil(`-0.5`)", "0"},
      {"floor(`-1.5`)", "-2"},
      {"floor(`5`)", "5"},
      {"ceil(`1e300`)", "1e+300"},
      {"floor(`1.8446744073709552e19`)", "1.8446744073709552e+19"},
      {"floor(`-9223372036854775808.0`)", "-9223372036854775808"},
      {"max(`[1, 2.5, 2]`)", "2.5"},
      {"max(`[1, 2.0]`)", "2.0"},
      {"min(`[3, 1, 1.0]`)", "1"},
      {"max(`[\"a\", \"b\"]`)", "\"b\""},
      {"min(`[]`)", "null"},
      {"max_by(`[{\"a\": 1}, {\"a\": 3.0}]`, &a)", "{\"a\":3.0}"},
      {"min_by(`[{\"a\": \"b\"}, {\"a\": \"a\"}]`, &a)", "{\"a\":\"a\"}"},
      {"to_number('12')", "12"},
      {"to_number('-3')", "-3"},
      {"to_number('1.0')", "1.0"},
      {"to_number('1e21')", "1e+21"},
      {"to_number('99999999999999999999')", "1e+20"},
      {"to_number(' 1')", "null"},
      {"to_number('1e400')", "null"},  // infinite, and non-finite results read as null
      {"to_number(`2.5`)", "2.5"},
  };
  check_table(cases, std::size(cases));
}

// to_string writes object keys in sorted order, so {"b":1,"a":...} comes out with "a" first.
// sort_by is stable: the two rows with k 2 keep their input order (i 0 before i 2), which gives
// [1,0,2]. Signature errors name the argument index, the accepted types and the given type, and
// the invocation that broke the rule.
TEST(FunctionsTest, StandardBehaviour) {
  const Case cases[] = {
      {"to_string(`1.0`)", "\"1.0\""},
      {"to_string(`{\"b\": 1, \"a\": [true, null, \"\\n\"]}`)",
       R"("{\"a\":[true,null,\"\\n\"],\"b\":1}")"},
      {"to_string('x')", "\"x\""},
      {"type(`1.5`)", "\"number\""},
      {"type(`null`)", "\"null\""},
      {"reverse('a\xC3\xA9\xE2\x9C\x93')",
       "\"\xE2\x9C\x93\xC3\xA9"
       "a\""},
      {"reverse(`[1, 2]`)", "[2,1]"},
      {"merge(`{\"a\": 1, \"b\": 2}`, `{\"a\": 3}`)", "{\"a\":3,\"b\":2}"},
      {"contains(`[1, \"a\"]`, `1.0`)", "true"},
      {"contains('abc', `1`)", "false"},
      {"not_null(`null`, `[]`, `1`)", "[]"},
      {"to_array(`null`)", "[null]"},
      {"sort(`[3, 1.5, 2]`)", "[1.5,2,3]"},
      {"sort(`[\"b\", \"B\", \"a\"]`)", "[\"B\",\"a\",\"b\"]"},
      {"sort_by(`[{\"k\": 2, \"i\": 0}, {\"k\": 1, \"i\": 1}, {\"k\": 2, \"i\": 2}]`, &k)[*].i",
       "[1,0,2]"},
      {"map(&a, `[{\"a\": 1}, 2]`)", "[1,null]"},
      {"starts_with('abc', 'ab')", "true"},
      {"ends_with('abc', 'ab')", "false"},
      {"join(', ', `[\"a\", \"b\"]`)", "\"a, b\""},
      // Errors of the signature check and of expression references.
      {"not_null()",
       "ERR:Runtime error: Not enough arguments: expected 1, found 0 (line 0, column 0)"},
      {"abs(`1`, `2`)",
       "ERR:Runtime error: Too many arguments: expected 1, found 2 (line 0, column 0)"},
      {"type(&a)",
       "ERR:Runtime error: Argument 0 expects type any, given expref (line 0, column 0)"},
      {"length(`1`)",
       "ERR:Runtime error: Argument 0 expects type string|array|object, given number (line 0, "
       "column 0)"},
      {"max(`[1, \"a\"]`)",
       "ERR:Runtime error: Argument 0 expects type array[number]|array[string], given array "
       "(line 0, column 0)"},
      {"merge(`{}`, `1`)",
       "ERR:Runtime error: Argument 1 expects type object, given number (line 0, column 0)"},
      {"sort_by(`[{}]`, &a)",
       "ERR:Runtime error: Argument 1 must return number|string but invocation 0 returned null "
       "(line 0, column 0)"},
      {"min_by(`[{\"a\": 1}, {\"a\": \"x\"}]`, &a)",
       "ERR:Runtime error: Argument 1 must return number but invocation 1 returned string (line "
       "0, column 0)"},
      {"map(`1`, `[]`)",
       "ERR:Runtime error: Argument 0 expects type expref, given number (line 0, column 0)"},
  };
  check_table(cases, std::size(cases));
}

// The custom arithmetic functions always return floats, even for integer operands (add of 1 and 2
// is 3.0). An overflowing result reads 0.0, while a zero divisor of either sign gives null. mod
// takes the sign of the dividend: -7 mod 3 is -1.0, and 7 mod -3 is 1.0.
TEST(FunctionsTest, CustomArithmetic) {
  const Case cases[] = {
      {"add(`1`, `2`)", "3.0"},
      {"subtract(`1`, `3`)", "-2.0"},
      {"multiply(`1e308`, `10`)", "0.0"},
      {"multiply(`2`, `0.5`)", "1.0"},
      {"divide(`1`, `0`)", "null"},
      {"divide(`1`, `0.0`)", "null"},
      {"divide(`1`, `-0.0`)", "null"},
      {"divide(`1`, `3`)", "0.3333333333333333"},
      {"divide(`1e308`, `1e-308`)", "0.0"},
      {"mod(`-7`, `3`)", "-1.0"},
      {"mod(`7`, `-3`)", "1.0"},
      {"mod(`5.5`, `2`)", "1.5"},
      {"mod(`5`, `0`)", "null"},
      {"add(`18446744073709551615`, `0`)", "1.8446744073709552e+19"},
      {"add(`1`)",
       "ERR:Runtime error: Not enough arguments: expected 2, found 1 (line 0, column 0)"},
      {"add(`1`, `2`, `3`)",
       "ERR:Runtime error: Too many arguments: expected 2, found 3 (line 0, column 0)"},
      {"add('a', `2`)",
       "ERR:Runtime error: Argument 0 expects type number, given string (line 0, column 0)"},
      {"add(`1`, `null`)",
       "ERR:Runtime error: Argument 1 expects type number, given null (line 0, column 0)"},
      {"divide(`[]`, `1`)",
       "ERR:Runtime error: Argument 0 expects type number, given array (line 0, column 0)"},
  };
  check_table(cases, std::size(cases));
}

// l1_normalize divides each element by the sum of absolute values: [1, -3] has sum 4, giving
// [0.25, -0.75]. An all-zero input gets equal shares. zip_map builds row i from element i of every
// input array, padding short arrays with null, and applies the expression to each row. So
// [[1,2],[3,4]] gives rows [1,3] and [2,4], and sum makes [4,6]. Errors inside the expression
// report the column of the reference body.
TEST(FunctionsTest, CustomL1NormalizeAndZipMap) {
  const Case cases[] = {
      {"l1_normalize(`[]`)", "[]"},
      {"l1_normalize(`[0, 0]`)", "[0.5,0.5]"},
      {"l1_normalize(`[1, -3]`)", "[0.25,-0.75]"},
      {"l1_normalize(`[2]`)", "[1.0]"},
      {"l1_normalize(`[1, \"a\"]`)",
       "ERR:Runtime error: Argument 0 expects type array[number], given array (line 0, column 0)"},
      {"l1_normalize(`1`)",
       "ERR:Runtime error: Argument 0 expects type array[number], given number (line 0, column 0)"},
      {"zip_map(&sum(@), `[[1, 2], [3, 4]]`)", "[4,6]"},
      {"zip_map(&sum(@), `[[1, 2], [3]]`)",
       "ERR:Runtime error: Argument 0 expects type array[number], given array (line 0, column 9)"},
      {"zip_map(&length(@), `[[1, 2, 3], [4]]`)", "[2,2,2]"},
      {"zip_map(&@, `[[1, 2], [3]]`)", "[[1,3],[2,null]]"},
      {"zip_map(&length(@), `[]`)", "[]"},
      {"zip_map(&length(@), `[[], []]`)", "[]"},
      {"zip_map(&length(@), `[[1], 2]`)",
       "ERR:Runtime error: Argument 1 expects type array[array], given array (line 0, column 0)"},
      {"zip_map(`1`, `[]`)",
       "ERR:Runtime error: Argument 0 expects type expref, given number (line 0, column 0)"},
      // zip_map stops at the first failing row: the third row is never evaluated.
      {"zip_map(&abs(@[0]), `[[1, \"x\", \"y\"]]`)",
       "ERR:Runtime error: Argument 0 expects type number, given string (line 0, column 9)"},
  };
  check_table(cases, std::size(cases));
}

// The runtime checks the argument against the registered "number" signature before calling, so
// args[0] is known to be a number here.
base::Result<Value, Error> fn_twice(CallContext&, std::span<const Value> args) {
  return Value::f64(2 * args[0].number_as_f64());
}

// A fresh Runtime holds only what is registered on it. Calls are checked against the signature
// string like built-ins are. An unknown function is reported at search time, not at parse.
// Registering a taken name or an unparsable type string throws at once.
TEST(FunctionsTest, RegisteredFunctionsAreCheckedLikeBuiltIns) {
  Runtime rt;
  rt.register_function("twice", "number", fn_twice);
  auto e = Expression::parse("twice(`4`)", rt);
  ASSERT_TRUE(e.ok());
  auto r = e->search(Value());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->as_f64(), 8.0);
  auto bad = Expression::parse("twice('a')", rt);
  ASSERT_TRUE(bad.ok());
  EXPECT_EQ(bad->search(Value()).error().reason, "Argument 0 expects type number, given string");
  // Only the runtime's own functions exist in it.
  auto missing = Expression::parse("abs(`1`)", rt);
  ASSERT_TRUE(missing.ok());
  EXPECT_EQ(missing->search(Value()).error().code, ErrorCode::kUnknownFunction);
  EXPECT_THROW(rt.register_function("twice", "number", fn_twice), base::Fault);
  EXPECT_THROW(rt.register_function("bad", "numbr", fn_twice), base::Fault);
  EXPECT_THROW(rt.register_function("bad", "number|", fn_twice), base::Fault);
}

// Calls an expression reference that does not name any expression of the running search. The
// runtime must refuse it rather than evaluate it.
base::Result<Value, Error> fn_call_foreign_expref(CallContext& ctx, std::span<const Value> args) {
  return ctx.call(Value::expref(1u << 30), args[0]);
}

TEST(FunctionsTest, ForeignExprefIsRefused) {
  Runtime rt;
  rt.register_function("bogus", "any", fn_call_foreign_expref);
  auto e = Expression::parse("bogus(@)", rt);
  ASSERT_TRUE(e.ok());
  auto r = e->search(Value());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().reason, "Argument must be an expression reference");
}

// Each accepted type string reads back unchanged through name(). An empty string and five
// alternatives are refused, the latter even when every alternative is valid.
TEST(FunctionsTest, ArgTypeNames) {
  for (const char* text :
       {"any", "array[number]|array[string]", "string|array|object", "expref", "array[array]"}) {
    auto t = ArgType::parse(text);
    ASSERT_TRUE(t) << text;
    EXPECT_EQ(t->name(), text);
  }
  EXPECT_FALSE(ArgType::parse(""));
  EXPECT_FALSE(ArgType::parse("a|b|c|d|e"));
  EXPECT_FALSE(ArgType::parse("any|any|any|any|any"));
}

// shared_runtime returns the same object on each call. It holds the standard functions together
// with the system's custom ones, 33 in all.
TEST(FunctionsTest, SharedRuntimeHoldsAllFunctions) {
  const Runtime& rt = shared_runtime();
  EXPECT_EQ(&rt, &shared_runtime());
  EXPECT_EQ(rt.size(), 33u);
  for (const char* name : {"abs", "values", "add", "subtract", "multiply", "divide", "mod",
                           "zip_map", "l1_normalize"}) {
    EXPECT_NE(rt.find(name), kNoFunction) << name;
  }
  EXPECT_EQ(rt.find("nope"), kNoFunction);
}

}  // namespace
}  // namespace jmespath

// Programs with their expected values or errors: the native functions, the
// dialect, type annotations, keyword-only parameters and the language
// corners the conformance scripts leave out.
#include "lib/starlark/eval.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

// The repr of the program's value, or "PARSE: <text>" / "EVAL: <text>".
std::string run(const std::string& program) {
  // Binds to None each of the eight names the JSON entry point provides, so that programs
  // mentioning them run as they would there.
  Evaluation ev(program);
  for (const char* name :
       {"input", "output", "map", "tasks_min", "tasks_max", "depth", "name", "spec"}) {
    ev.set_global(name, Value::none());
  }
  auto r = ev.run();
  if (!r.ok()) {
    // The prefix records whether the failure happened while parsing or while evaluating, and
    // check_errors matches on it.
    return (r.error().kind == Failure::Kind::kParse ? "PARSE: " : "EVAL: ") + r.error().text;
  }
  std::string out;
  // A failing write_repr marks the test as failed but still returns whatever text was written.
  EXPECT_TRUE(write_repr(ev.thread(), r.value(), out));
  return out;
}

struct Case {
  const char* program;
  const char* expected;  // repr of the value
};

void check_values(const std::vector<Case>& cases) {
  // Compares the full repr and streams the program into the failure message so that the failing
  // case can be identified.
  for (const Case& c : cases) EXPECT_EQ(run(c.program), c.expected) << "program: " << c.program;
}

// An error of the given kind whose text contains `part`.
struct ErrorCase {
  const char* program;
  const char* kind;  // "PARSE" or "EVAL"
  const char* part;
};

void check_errors(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    std::string got = run(c.program);
    // A starts-with check on the kind prefix followed by a substring check on the part, so an
    // expected message only needs to be contained in the error, not to match it entirely.
    EXPECT_EQ(got.rfind(std::string(c.kind) + ": ", 0), 0u) << "program: " << c.program << "\n"
                                                            << got;
    EXPECT_NE(got.find(c.part), std::string::npos) << "program: " << c.program << "\n" << got;
  }
}

TEST(Natives, Values) {
  // sum always gives a float, even for ints and for the empty list; abs and float also give
  // floats, so huge ints become +inf or -inf instead of failing. float(2^53 + 1) rounds to 2^53.
  // round gives an int, rounding halves away from zero, clamping to the int64 range and turning
  // NaN into 0.
  check_values({
      {"sum([])", "0.0"},
      {"sum([1, 2])", "3.0"},
      {"sum([1, 2.5])", "3.5"},
      {"sum([1e308, 1e308])", "+inf"},
      {"sum([1e308 * 10, -1e308 * 10])", "nan"},
      {"abs(-3)", "3.0"},
      {"abs(-0.0)", "0.0"},
      {"abs(-1e308 * 10)", "+inf"},
      {"abs(1 << 2000)", "+inf"},
      {"float(7)", "7.0"},
      {"float(-(1 << 2000))", "-inf"},
      {"float(9007199254740993)", "9.007199254740992e+15"},
      {"round(2.5)", "3"},
      {"round(-2.5)", "-3"},
      {"round(0.5)", "1"},
      {"round(2.4)", "2"},
      {"round(3)", "3"},
      {"round(1e300)", "9223372036854775807"},
      {"round(-1e300)", "-9223372036854775808"},
      {"round(1e308 * 10 - 1e308 * 10)", "0"},
      {"type(round(2.5))", "\"int\""},
      {"type(sum([1]))", "\"float\""},
  });
}

TEST(Natives, Errors) {
  // sum checks its items in order and names the type of the first one that is not a number, and
  // bool does not count as a number. A keyword xs is refused as unexpected, and print is not
  // defined at all.
  check_errors({
      {"sum([1, True])", "EVAL", "error: sum: expected number, got bool\n"},
      {"sum([1, None])", "EVAL", "error: sum: expected number, got NoneType\n"},
      {"sum([1, 'a', None])", "EVAL", "error: sum: expected number, got string\n"},
      {"sum((1, 2))", "EVAL",
       "Type of parameter `xs` doesn't match, expected `list`, actual `tuple`"},
      {"float('1.5')", "EVAL",
       "Type of parameter `x` doesn't match, expected `int | float`, "
       "actual `string`"},
      {"float(True)", "EVAL",
       "Type of parameter `x` doesn't match, expected `int | float`, "
       "actual `bool`"},
      {"abs(None)", "EVAL",
       "Type of parameter `x` doesn't match, expected `int | float`, "
       "actual `NoneType`"},
      {"round('x')", "EVAL", "Type of parameter `x`"},
      {"sum(xs=[1])", "EVAL", "Unexpected keyword argument `xs` in call to `sum`"},
      {"sum()", "EVAL", "Missing parameter `xs` for call to `sum`"},
      {"abs(1, 2)", "EVAL", "Too many positional arguments for call to `abs`"},
      {"print(1)", "EVAL", "Variable `print` not found"},
  });
}

TEST(Natives, ErrorIsLocatedAtTheCall) {
  std::string got = run("x = 1\ny = sum([x, 'a'])\n");
  EXPECT_NE(got.find(" --> expression:2:5\n"), std::string::npos) << got;
  EXPECT_NE(got.find("2 | y = sum([x, 'a'])\n  |     ^^^^^^^^^^^^^\n"), std::string::npos) << got;
}

TEST(Natives, GlobalsHaveTheirDocumentation) {
  const Globals& g = shared_globals();
  // Each native's documentation string is reachable through its global slot, and find returns a
  // negative slot for any name that is not defined.
  EXPECT_EQ(g.doc(), "Register custom functions that extend Starlark's standard library.");
  struct Doc {
    const char* name;
    const char* doc;
  };
  for (const Doc& d : {Doc{"sum", "Sum of a list of numbers. Returns 0 for empty list."},
                       Doc{"abs", "Absolute value of a number."}, Doc{"float", "Convert to float."},
                       Doc{"round", "Round a number to the nearest integer."}}) {
    int slot = g.find(d.name);
    ASSERT_GE(slot, 0) << d.name;
    EXPECT_EQ(g.get(slot).as_builtin()->doc, d.doc);
  }
  // The standard names keep their places; nothing beyond the listed names.
  for (const char* absent : {"print", "struct", "set", "json", "isinstance", "record", "enum"}) {
    EXPECT_LT(g.find(absent), 0) << absent;
  }
  // abs and float are found above but are not among the two extra names, so they belong to the 27
  // standard functions; adding or removing any global changes this total.
  EXPECT_EQ(g.size(), 3u + 27u + 2u);  // None/True/False, the standard functions, sum and round
}

TEST(Dialect, RefusedFeatures) {
  // Most refusals happen while parsing, including positional-only parameters, while loops, chained
  // comparisons and **. load parses but fails during evaluation because no module can be loaded.
  check_errors({
      {"f'x'", "PARSE", "error: Your Starlark dialect must enable f-strings to use them\n"},
      {"x = 1\ny = f\"{x}\"", "PARSE", "Your Starlark dialect must enable f-strings to use them"},
      {"def f(a, /, b):\n  pass", "PARSE",
       "error: / positional-only-arguments is not allowed in this dialect\n"},
      {"while True:\n  pass", "PARSE", "reserved keyword `while`"},
      {"1 < 2 < 3", "PARSE", "does not associate"},
      {"2 ** 3", "PARSE", "got '**'"},
      {"x = (1,\n", "PARSE", "error: "},
      {"b'x'", "PARSE", "bytes literals are not supported"},
      {"'\\q'", "PARSE", "invalid escape sequence"},
      {"def f():\n\treturn 1", "PARSE", "tab characters are not allowed in indentation"},
      {"return 1", "PARSE", "return statement not within a function"},
      {"break", "PARSE", "break not in a loop"},
      {"def f(a, a): pass", "PARSE", "duplicate parameter"},
      {"def f(*): pass", "PARSE", "bare * must be followed by keyword-only parameters"},
      {"f(a=1, 2)", "PARSE", "positional argument may not follow named"},
      {"load('m.star', 'x')\nx", "EVAL", "Cannot load `m.star`"},
      {"undefined_name", "EVAL", "Variable `undefined_name` not found"},
  });
  // The parse error shows the location and the marked source.
  EXPECT_EQ(run("y = 1\nx = f'a'\n"),
            "PARSE: error: Your Starlark dialect must enable f-strings to use them\n"
            " --> expression:2:5\n"
            "  |\n"
            "2 | x = f'a'\n"
            "  |     ^^^^\n"
            "  |\n");
}

TEST(Dialect, AllowedFeatures) {
  // An empty program, or one whose last statement is not an expression, gives None; otherwise the
  // value of the last expression statement is the result. f(30) exceeds int64, showing that ints
  // grow past 64 bits. A closure sees later rebinding of an enclosing local, which is why get_x
  // records [1, 2]. A comprehension variable does not leak, so x stays 1.
  check_values({
      {"", "None"},
      {"x = 1", "None"},
      {"x = 1\nx = x + 1\nx", "2"},
      {"def f(): pass", "None"},
      {"1; 2", "2"},
      {"r = []\nfor i in range(3):\n  r.append(i)\nr", "[0, 1, 2]"},
      {"if True:\n  x = 1\nelse:\n  x = 2\nx", "1"},
      {"for i in []:\n  pass", "None"},
      {"(lambda x, y=2: x * y)(3)", "6"},
      {"[lambda: 1][0]()", "1"},
      {"input", "None"},
      {"x = [i * j for i in range(3) if i for j in range(i)]\nx", "[0, 0, 2]"},
      {"{k: v for k, v in [('a', 1), ('b', 2)]}", "{\"a\": 1, \"b\": 2}"},
      {"def f(n):\n  return 1 if n < 2 else n * f(n - 1)\nf(20)", "2432902008176640000"},
      {"def f(n):\n  return 1 if n < 2 else n * f(n - 1)\nf(30)",
       "265252859812191058636308480000000"},
      {"def outer():\n  x = [1]\n  def inner():\n    x.append(2)\n    return x\n  return "
       "inner()\nouter()",
       "[1, 2]"},
      {"def mk(n):\n  return lambda: n\n[f() for f in [mk(1), mk(2)]]", "[1, 2]"},
      {"def f(x):\n  res = []\n  def get_x():\n    res.append(x)\n  get_x()\n  x = 2\n  get_x()\n"
       "  return res\nf(1)",
       "[1, 2]"},
      {"x = 1\n_ = [x for x in [2]]\nx", "1"},
      {"a, (b, c) = 1, [2, 3]\n[a, b, c]", "[1, 2, 3]"},
      {"x = [1, 2, 3]\nx[1] += 10\nx", "[1, 12, 3]"},
      {"x = [1]\ny = x\nx += [2]\ny", "[1, 2]"},
      {"d = {'a': 1}\nd |= {'b': 2}\nd", "{\"a\": 1, \"b\": 2}"},
      {"'%s=%d%%' % ('x', 5)", "\"x=5%\""},
      {"'{} {x} {}'.format('a', 'b', x=1)", "\"a 1 b\""},
  });
}

TEST(Dialect, LanguageCorners) {
  // Floor division and modulo round toward negative infinity (7 // -2 is -4, 7 % -2 is -1). Ints
  // do not wrap at the int64 edges. Int and float compare by exact value: (1 << 53) + 1 stays
  // exact while float(1 << 53) + 1 rounds back to 2^53, so the two differ. Strings index and slice
  // by code point. A dict key that is popped and then set again moves to the end.
  check_values({
      {"7 // -2, 7 % -2, -7 // 2, -7 % 2", "(-4, -1, -4, 1)"},
      {"7.0 // 2, 7.5 % 2, -0.0", "(3.0, 1.5, -0.0)"},
      {"1 / 2, 3 / 1", "(0.5, 3.0)"},
      {"(1 << 64) - 1, -(1 << 63), ~0, 5 & 3, 5 | 3, 5 ^ 3, -1 >> 100",
       "(18446744073709551615, -9223372036854775808, -1, 1, 7, 6, -1)"},
      {"9223372036854775807 + 1", "9223372036854775808"},
      {"-9223372036854775808 - 1", "-9223372036854775809"},
      {"(1 << 100) // (1 << 98), (1 << 100) % 7", "(4, 2)"},
      {"1 == 1.0, (1 << 53) + 1 == float(1 << 53) + 1, 2 < 2.5", "(True, False, True)"},
      {"'abc'[1:], 'abc'[::-1], 'banana'[1::2], 'banana'[4::-2]",
       "(\"bc\", \"cba\", \"aaa\", \"nnb\")"},
      {"'héllo'[1], len('héllo'), 'héllo'[1:3]", "(\"é\", 5, \"él\")"},
      {"[1, 2, 3][-1], (1, 2, 3)[:2], range(10)[2:8:3]", "(3, (1, 2), range(2, 8, 3))"},
      // Steps and items at the int64 edges, where start + i * step overflows.
      {"r = range(-9223372036854775808, 9223372036854775807, 3)\nr[-1], len(r)",
       "(9223372036854775804, 6148914691236517205)"},
      {"r = range(-9223372036854775808, 9223372036854775807, 4611686018427387904)\n"
       "[x for x in r] == list(r), list(r), r[3]",
       "(True, [-9223372036854775808, -4611686018427387904, 0, 4611686018427387904], "
       "4611686018427387904)"},
      {"[1, 2, 3][1::9223372036854775807], 'abc'[1::9223372036854775807], "
       "(1, 2, 3)[::-9223372036854775808], 'abc'[::-9223372036854775808], "
       "list(range(10)[::-9223372036854775808])",
       "([2], \"b\", (3,), \"c\", [9])"},
      {"'a' in 'cat', 2 in [1, 2], 'k' in {'k': 1}, 3 not in (1, 2)", "(True, True, True, True)"},
      {"sorted([3, 1, 2], reverse=True), sorted(['bb', 'a'], key=len)",
       "([3, 2, 1], [\"a\", \"bb\"])"},
      {"max([1, 3, 2]), min('b', 'a'), max([1, 2], key=lambda x: -x)", "(3, \"a\", 1)"},
      {"str(1.0), str(1e21), str(1e-5), str(0.1), str(123456.0)",
       "(\"1.0\", \"1e+21\", \"1e-05\", \"0.1\", \"123456.0\")"},
      {"dict([('a', 1)], b=2), list(enumerate('ab'.elems()))",
       "({\"a\": 1, \"b\": 2}, [(0, \"a\"), (1, \"b\")])"},
      {"'a,b,,c'.split(','), ' x  y '.split(), 'ǇUBOVIĆ'.lower()",
       "([\"a\", \"b\", \"\", \"c\"], [\"x\", \"y\"], \"ǉubović\")"},
      {"type(None), type(True), type(1), type(1 << 70), type(1.5), type('')",
       "(\"NoneType\", \"bool\", \"int\", \"int\", \"float\", \"string\")"},
      {"type([]), type(()), type({}), type(len), type(lambda: 0)",
       "(\"list\", \"tuple\", \"dict\", \"builtin_function_or_method\", \"function\")"},
      {"int('0x1f', 16), int('-42'), int(3.9), int('z', 36)", "(31, -42, 3, 35)"},
      {"d = {'b': 1, 'a': 2}\nd['c'] = 3\nd.pop('b')\nd['b'] = 4\nlist(d)",
       "[\"a\", \"c\", \"b\"]"},
      {"hash('a'), hash('')", "(97, 0)"},
      {"len(str(int('9' * 19000))), len(str(1 << 65535))", "(19000, 19729)"},
      {"len('héllo wörld 日本語テキスト'), '日本語テキスト'[2:5]", "(19, \"語テキ\")"},
  });
  // Mutating a list or dict while iterating over it fails, strings cannot be iterated without
  // elems(), and 1 and 1.0 count as the same dict key; an int too large for a double cannot be
  // mixed with a float.
  check_errors({
      {"x = [1]\nfor i in x:\n  x.append(i)", "EVAL", "Cannot mutate a list while iterating"},
      {"d = {1: 2}\nfor k in d:\n  d[3] = 4", "EVAL", "Cannot mutate a dict while iterating"},
      {"(1, 2)[0] = 3", "EVAL", "not supported on type `tuple`"},
      {"'abc'[0] = 'x'", "EVAL", "not supported on type `string`"},
      {"for c in 'abc':\n  pass", "EVAL", "Value of type `string` is not iterable"},
      {"{[]: 1}", "EVAL", "Value of type `list` is not hashable"},
      {"1 + 'a'", "EVAL", "Operation `+` not supported for types `int` and `string`"},
      {"1 // 0", "EVAL", "floor division by zero"},
      {"1.0 % 0", "EVAL", "modulo by zero"},
      {"a, b = [1]", "EVAL", "too few values to unpack"},
      {"x = y\ny = 1", "EVAL", "Global variable `y` referenced before assignment"},
      {"def f():\n  z = z\nf()", "EVAL", "Local variable `z` referenced before assignment"},
      {"[1, 2][2]", "EVAL", "Index `2` is out of bound"},
      {"{}['k']", "EVAL", "Key `\"k\"` was not found"},
      {"fail('boom', 1)", "EVAL", "error: fail: boom 1\n"},
      {"'x'.nope", "EVAL", "Object of type `string` has no attribute `nope`"},
      {"def f(a, b): pass\nf(1, 2, 3)", "EVAL", "Too many positional arguments for call to `f`"},
      {"def f(a): pass\nf(1, a=2)", "EVAL", "Argument `a` given more than once in call to `f`"},
      {"'%d %d' % (1,)", "EVAL", "not enough arguments for format string"},
      {"{'a': 1, 'a': 2}", "EVAL", "Duplicate key `\"a\"` in dict literal"},
      {"{1: 'a', 1.0: 'b'}", "EVAL", "Duplicate key `1.0`"},
      {"(1 << 2000) + 1.0", "EVAL", "int too large to convert to float"},
  });
}

TEST(KeywordOnly, Parameters) {
  // A required keyword-only parameter may follow one with a default, as c follows b=2. In a call,
  // *args may come after keyword arguments, as in c=3, *[4, 5], but a keyword after *args is a
  // parse error.
  check_values({
      {"def f(a, *, b=2, c):\n  return (a, b, c)\nf(1, c=3)", "(1, 2, 3)"},
      {"def g(a, *args, b=2, c):\n  return (a, b, c, args)\ng(1, 4, c=3)", "(1, 2, 3, (4,))"},
      {"def g(a, *args, b=2, c):\n  return (a, b, c, args)\ng(1, c=3, *[4, 5])",
       "(1, 2, 3, (4, 5))"},
      {"def f(*, k):\n  return k\nf(**{'k': 5})", "5"},
      {"def f(a, **kw):\n  return kw\nf(1, x=2, **{'y': 3})", "{\"x\": 2, \"y\": 3}"},
      {"f = lambda a, *, b: a + b\nf(1, b=2)", "3"},
  });
  check_errors({
      {"def f(a, *, b=2, c): pass\nf(1)", "EVAL",
       "Missing named-only parameter `c` for call to `f`"},
      {"def f(a, *, b): pass\nf(1, 2)", "EVAL", "Too many positional arguments for call to `f`"},
      {"def g(a, *args, c): pass\ng(1, *[4, 5], c=3)", "PARSE",
       "keyword argument may not follow *args"},
      {"def f(a, *, b): pass\nf(1, b=2, b=3)", "PARSE", "keyword argument b repeated"},
      {"def f(a, *, b): pass\nf(1, c=2)", "EVAL", "Unexpected keyword argument `c` in call to `f`"},
  });
}

TEST(TypeAnnotations, CheckedAtRunTime) {
  // Annotations are checked on each call, on each return and on annotated assignments. bool does
  // not pass as int, and int does not pass as float. list[int] also checks the elements, so [1,
  // 'a'] fails while the message names only `list`.
  check_values({
      {"def f(x: int, y: str = 'a') -> str:\n  return y * x\nf(2)", "\"aa\""},
      {"def f(x: int | None = None) -> int | None:\n  return x\n[f(), f(1)]", "[None, 1]"},
      {"def f(x: list[int]) -> dict[str, int]:\n  return {str(i): i for i in x}\nf([1])",
       "{\"1\": 1}"},
      {"def f(x: tuple[int, str]):\n  return x\nf((1, 'a'))", "(1, \"a\")"},
      {"def f(*args: int, **kw: str):\n  return (args, kw)\nf(1, 2, a='b')",
       "((1, 2), {\"a\": \"b\"})"},
      {"x: int = 1\nx", "1"},
      {"def f(x: float):\n  return x\nf(1.5)", "1.5"},
  });
  check_errors({
      {"def f(x: int):\n  return x\nf('a')", "EVAL",
       "Type of parameter `x` doesn't match, expected `int`, actual `string`"},
      {"def f(x: int):\n  return x\nf(True)", "EVAL", "expected `int`, actual `bool`"},
      {"def f(x: float):\n  return x\nf(1)", "EVAL", "expected `float`, actual `int`"},
      {"def f(x: list[int]):\n  return x\nf([1, 'a'])", "EVAL",
       "expected `list[int]`, actual `list`"},
      {"def f(x) -> str:\n  return x\nf(1)", "EVAL",
       "Type of return value doesn't match, expected `str`, actual `int`"},
      {"def f() -> int:\n  pass\nf()", "EVAL",
       "Type of return value doesn't match, expected `int`, "
       "actual `NoneType`"},
      {"x: int = 'a'", "EVAL",
       "Type of variable `x` doesn't match, expected `int`, actual `string`"},
      {"def f(*args: int):\n  pass\nf(1, 'a')", "EVAL", "Type of parameter `args`"},
      {"def f(x: foo):\n  pass", "EVAL", "unknown type `foo` in annotation"},
      {"def f(x: list[int, str]):\n  pass", "EVAL", "cannot take these type arguments"},
  });
}

TEST(ErrorRendering, TracebackOfCalls) {
  // Frames are listed outermost first, each with its source line, and are followed by the error
  // whose span lies inside the innermost function.
  EXPECT_EQ(run("def add(a, b):\n  return a + b\n\ndef g():\n  return add(1, 'x')\ng()\n"),
            "EVAL: Traceback (most recent call last):\n"
            "  * expression:6, in <module>\n"
            "      g()\n"
            "  * expression:5, in g\n"
            "      return add(1, 'x')\n"
            "error: Operation `+` not supported for types `int` and `string`\n"
            " --> expression:2:10\n"
            "  |\n"
            "2 |   return a + b\n"
            "  |          ^^^^^\n"
            "  |\n");
  // An error without a call stack has no traceback.
  EXPECT_EQ(run("x = 1\nx.y"),
            "EVAL: error: Object of type `int` has no attribute `y`\n"
            " --> expression:2:3\n"
            "  |\n"
            "2 | x.y\n"
            "  |   ^\n"
            "  |\n");
}

TEST(ErrorRendering, DeepRecursionEndsAtTheCallDepthLimit) {
  // Unbounded recursion ends in an evaluation error at the call depth limit, and the traceback is
  // shortened rather than listing every frame.
  std::string got = run("def f(n):\n  return f(n + 1)\nf(0)");
  EXPECT_NE(got.find("error: call depth limit exceeded"), std::string::npos) << got;
  EXPECT_NE(got.find("more frames)"), std::string::npos) << got;  // long tracebacks are elided
}

// Calls by exactly the declared positional arguments, built-ins called with
// a few positional arguments and small int arithmetic over locals and
// literals take shortcuts in the evaluator; each falls back to the general
// path wherever that would do something else.
TEST(EvaluatorShortcuts, GiveWhatTheGeneralPathGives) {
  // 3037000500 squared is 9223372037000250000, just above 9223372036854775807, so the small int
  // shortcut has to hand that product to big int arithmetic. -7 % 2 is 1 and -7 // 2 is -4 as in
  // the general path. For f(1, 0), 1 and 0 is 0, so `or` gives 9.
  check_values({
      // Arguments that are calls themselves use the value stack above the
      // callee's locals.
      {"def f(a, b):\n  return a - b\nf(f(10, 3), f(2, 1))", "6"},
      {"def outer(x):\n  def inner():\n    return x\n  return inner\nouter(5)()", "5"},
      {"def f(a, b=2):\n  return a * b\n[f(3), f(3, 4), f(b=1, a=7)]", "[6, 12, 7]"},
      {"def f(a, b, c, d, e):\n  return a + e\nf(1, 2, 3, 4, 5)", "6"},
      {"[max(1, 5, 3), max(1, 2, 3, 4, 5), 'a'.upper(), sorted([2, 1], reverse=True)]",
       "[5, 5, \"A\", [2, 1]]"},
      // Overflow, floored division of negatives and other types leave the
      // small int shortcut.
      {"def f(a):\n  return a * a + 1\nf(3037000500)", "9223372037000250001"},
      {"def f(a, b):\n  return [a % b, a // b, a - b < 0]\nf(-7, 2)", "[1, -4, True]"},
      {"def f(a, b):\n  return a + b\nf('x', 'y')", "\"xy\""},
      {"def f(a, b):\n  return a and b or 9\n[f(0, 2), f(1, 2), f(1, 0)]", "[9, 2, 9]"},
  });
  // Errors raised on the shortcut paths keep the messages and source locations of the general
  // path, down to the line and column.
  check_errors({
      {"def f(a, b):\n  return a % b\nf(7, 0)", "EVAL", "modulo by zero\n --> expression:2:10"},
      {"def f(a):\n  return a\ndef g():\n  f(y)\n  y = 1\ng()", "EVAL",
       "Local variable `y` referenced before assignment\n --> expression:4:5"},
      {"def g():\n  return h + 1\ng()\nh = 1", "EVAL",
       "Global variable `h` referenced before assignment\n --> expression:2:10"},
      {"def f(a):\n  return a\nf(1, 2)", "EVAL",
       "Too many positional arguments for call to `f`: expected at most 1, got 2"},
      {"def f(a, b):\n  return a\nf(1)", "EVAL", "Missing parameter `b` for call to `f`"},
      {"'a'.upper(1)", "EVAL", "Too many positional arguments for call to `upper`: expected none"},
      {"'abc'.replace('a')", "EVAL", "Missing parameter `new` for call to `replace`"},
  });
}

// The steps charged are those of evaluating node by node.
TEST(EvaluatorShortcuts, ChargeEveryNodeStep) {
  // Exact step counts: any change in how the evaluator charges steps, whether on a shortcut or on
  // the general path, changes these numbers.
  const struct {
    const char* program;
    uint64_t steps;
  } cases[] = {
      {"def f():\n  t = 0\n  for i in range(10):\n    t = t + i * 3 % 7 - (i // 5)\n"
       "  return t\nf()",
       132},
      {"def d(n):\n  if n == 0:\n    return 0\n  return 1 + d(n - 1)\nd(10)", 131},
      {"def f(a, b):\n  return a - b\nf(f(10, 3), f(2, 1))", 24},
  };
  for (const auto& c : cases) {
    Evaluation ev(c.program);
    ASSERT_TRUE(ev.run().ok()) << c.program;
    // steps() is read after run and counts the whole program, including the definitions as well as
    // the calls.
    EXPECT_EQ(ev.thread().steps(), c.steps) << c.program;
  }
}

// Unpacking, dict keys, joining and interpolation have fast paths for their
// common operands; each gives what the general path gives.
TEST(EvaluatorShortcuts, FastPathsOfCommonOperands) {
  // For x[1], x[0] = x, the list is copied first as [1, 2], so x[1] becomes 1 and then x[0]
  // becomes 2, giving [2, 1]. 'k%d' % (i % 10) builds new but equal strings, so 20 stores land on
  // 10 keys, and k3 holds the last i with i % 10 == 3, which is 13.
  check_values({
      // A tuple is read in place; a list is copied before its targets change it.
      {"a, b = 1, 2\na, b = b, a\n[a, b]", "[2, 1]"},
      {"x = [1, 2]\nx[1], x[0] = x\nx", "[2, 1]"},
      {"t = (1, 2)\nt, u = t\n[t, u]", "[1, 2]"},
      // Equal strings that are distinct objects find one key; equal ints too.
      {"d = {'ab': 1, 2: 'i'}\nk = 'a'\n[d[k + 'b'], ('a' + 'b') in d, d[2], d.get(2.0)]",
       "[1, True, \"i\", \"i\"]"},
      {"d = {}\nfor i in range(20):\n  d['k%d' % (i % 10)] = i\nlen(d), d['k3']", "(10, 13)"},
      // Lengths count code points.
      {"s = '\u00e9'.join(['ab', '', '\u00e9\u00e9'])\ns, len(s)",
       "(\"ab\u00e9\u00e9\u00e9\u00e9\", 6)"},
      {"', '.join(('x', 'y')), ''.join({'p': 1, 'q': 2}), '-'.join([])",
       "(\"x, y\", \"pq\", \"\")"},
      {"s = '%s=%d %s%%' % ('\u00e9', -42, 7)\ns, len(s)", "(\"\u00e9=-42 7%\", 8)"},
      {"'%d %i %x %o %X' % (1 << 70, -3, 255, 8, 255)", "\"1180591620717411303424 -3 ff 10 FF\""},
      {"'%s|%r|%s' % ([1], 'b', None)", "\"[1]|\\\"b\\\"|None\""},
  });
  // The if clauses of a comprehension run in a loop, not nested: a long run
  // of them is valid work.
  std::string ifs;
  // Builds 20000 clauses that each keep only a truthy a, so the 0 is dropped and the result is [1,
  // 2].
  for (int i = 0; i < 20000; ++i) ifs += " if a";
  EXPECT_EQ(run("[a for a in [1, 0, 2]" + ifs + "]"), "[1, 2]");
}

// `list += y` takes any iterable, as list.extend does, and changes the list
// in place; pop takes no index from the end.
TEST(ListMutation, AugmentedAdditionAndPop) {
  // += on a list extends it in place from any iterable, so the alias y sees every change, and a
  // dict adds its keys. x += x reads the old length, so [1] becomes [1, 1]. A tuple gets a new
  // object, so u keeps (1,). pop() with no index takes the last item.
  check_values({
      {"x = [1]\ny = x\nx += (2, 3)\nx += range(2)\nx += {'k': 0}\ny", "[1, 2, 3, 0, 1, \"k\"]"},
      {"x = [1]\nx += x\nx", "[1, 1]"},
      {"d = {'a': [1]}\nd['a'] += (2,)\nd", "{\"a\": [1, 2]}"},
      {"t = (1,)\nu = t\nt += (2,)\nt, u", "((1, 2), (1,))"},
      {"x = [1, 2, 3]\nx.pop(0), x.pop(), x", "(1, 3, [2])"},
  });
  // A string is refused by list += even though it is a sequence. pop refuses negative indexes of
  // any size and reports the index exactly as it was given.
  check_errors({
      {"x = [1]\nx += 2", "EVAL", "Operation `+` not supported for types `list` and `int`"},
      {"x = [1]\nx += 'ab'", "EVAL", "Operation `+` not supported for types `list` and `string`"},
      {"t = (1,)\nt += [2]", "EVAL", "Operation `+` not supported for types `tuple` and `list`"},
      {"x = [1]\nfor i in x:\n  x += (2,)", "EVAL", "Cannot mutate a list while iterating"},
      {"x = [1, 2]\nx.pop(-1)", "EVAL", "Index `-1` is out of bound (length 2)"},
      {"x = [1, 2]\nx.pop(-(1 << 70))", "EVAL",
       "Index `-1180591620717411303424` is out of bound (length 2)"},
      {"x = [1, 2]\nx.pop(2)", "EVAL", "Index `2` is out of bound (length 2)"},
  });
}

// S.elems() is an opaque iterable: it iterates, prints and has a type, and
// supports nothing a sequence would.
TEST(StringElems, IterableOnly) {
  // elems() yields one item per code point, including the astral 😿, and feeds list, tuple, sorted,
  // join, unpacking, extend and +=. It is truthy even when empty, and dict() accepts it as a
  // key-value pair.
  check_values({
      {"x = 'aé😿'.elems()\ntype(x), x, str(x)",
       "(\"string.elems\", \"aé😿\".elems(), \"\\\"aé😿\\\".elems()\")"},
      {"repr('a\"\\n'.elems())", "\"\\\"a\\\\\\\"\\\\n\\\".elems()\""},
      {"x = 'aé😿'.elems()\n[c for c in x], list(x), tuple(x), sorted(x), '-'.join(x)",
       "([\"a\", \"é\", \"😿\"], [\"a\", \"é\", \"😿\"], (\"a\", \"é\", \"😿\"), "
       "[\"a\", \"é\", \"😿\"], \"a-é-😿\")"},
      {"a, b = 'ab'.elems()\nl = [0]\nl.extend('ab'.elems())\nl += 'c'.elems()\n(a, b), l",
       "((\"a\", \"b\"), [0, \"a\", \"b\", \"c\"])"},
      {"list(''.elems()), bool(''.elems()), zip('ab'.elems(), [1, 2]), dict(['kv'.elems()])",
       "([], True, [(\"a\", 1), (\"b\", 2)], {\"k\": \"v\"})"},
  });
  // Length, membership, indexing, concatenation, repetition and hashing are all refused, each with
  // the type shown as `string.elems`.
  check_errors({
      {"len('ab'.elems())", "EVAL", "Value of type `string.elems` has no length"},
      {"'a' in 'ab'.elems()", "EVAL",
       "Operation `in` not supported for types `string` and `string.elems`"},
      {"'ab'.elems()[0]", "EVAL", "Operation `[]` not supported on type `string.elems`"},
      {"'ab'.elems() + ['c']", "EVAL",
       "Operation `+` not supported for types `string.elems` and `list`"},
      {"'ab'.elems() * 2", "EVAL",
       "Operation `*` not supported for types `string.elems` and `int`"},
      {"{'ab'.elems(): 1}", "EVAL", "Value of type `string.elems` is not hashable"},
  });
}

// Case conversion maps code points by Unicode's full mappings, and a capital
// sigma at the end of a word lowers to the final form.
TEST(StringCase, FullMappingsAndFinalSigma) {
  // Some characters expand under full mappings: ß uppercases to SS, ﬃ to FFI, and İ lowercases to
  // two code points, i followed by a combining dot. Titlecase letters such as ǅ have separate
  // lower and upper forms, and title() uses them at the start of a word.
  check_values({
      {"'ß'.upper(), 'ᾳ'.upper(), 'ΐ'.upper(), 'ŉ'.upper(), 'ﬃ'.upper()",
       "(\"SS\", \"ΑΙ\", \"\u0399\u0308\u0301\", \"ʼN\", \"FFI\")"},
      {"'İ'.lower(), len('İ'.lower()), 'ǅ'.lower(), 'ǅ'.upper()", "(\"i̇\", 2, \"ǆ\", \"Ǆ\")"},
      // The final sigma: after a cased letter and not before one, with
      // apostrophes and combining marks between them passed over.
      {"'ΣΑΣ ΟΔΟΣ'.lower(), \"ΑΣ'\".lower(), 'ΑΣ\\u0301Α'.lower(), 'Σ'.lower(), '1Σ'.lower()",
       "(\"σας οδος\", \"ας'\", \"ασ́α\", \"σ\", \"1σ\")"},
      {"'ΑΣ'.capitalize(), 'ßa'.capitalize(), 'ﬁx ǆa ß'.title(), 'ⓐb ªb'.title()",
       "(\"Ας\", \"SSa\", \"Fix ǅa Ss\", \"Ⓐb ªb\")"},
  });
}

}  // namespace
}  // namespace starlark

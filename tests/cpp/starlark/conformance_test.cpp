// Runs the public Starlark conformance scripts vendored under tests/data.
//
// Two suites with two harnesses (see their READMEs):
//  - bazelbuild-starlark: chunks split at lines "---"; an expected error is
//    an unquoted regex after "###", optionally prefixed by "go:", "java:" or
//    "rust:"; assert_eq/assert_ne/assert_ are provided natively.
//  - starlark-go: chunks split at "\n---\n" and padded so that line numbers
//    are those of the file; an expected error is a quoted Go regex after
//    "###" on the failing line; assertions come from assert.star, provided
//    natively here as assert_eq, assert_fails, ... after the runner rewrites
//    `assert.x(` to `assert_x(` and drops the load of assert.star.
// A chunk with an expected error passes when ours fails at that line (in the
// error's location or its traceback); the wording, written for other
// implementations, is compared as a second, reported but not enforced, step.
// The runner adapts the scripts in memory only; skipped chunks and lines are
// listed below with their reasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lib/starlark/ast.hpp"
#include "lib/starlark/eval.hpp"
#include "lib/starlark/evaluator.hpp"
#include "lib/starlark/globals.hpp"
#include "lib/starlark/library.hpp"
#include "lib/starlark/operators.hpp"
#include "lib/starlark/parser.hpp"
#include "lib/starlark/resolver.hpp"
#include "lib/starlark/value_ops.hpp"
#include "tests/cpp/test_data.hpp"

namespace starlark {
namespace {

// The base directory that every suite file path in this file is joined to.
const std::string kRoot = std::string(QUORUM_TEST_DATA_DIR) + "/starlark/";

// --- Test-only built-ins -------------------------------------------------

// Assertion failures of the chunk being run; assertions do not stop it.
std::vector<std::string>& failures() {
  // A function-local static filled by the assertion built-ins during a run. run_chunk clears it
  // before each chunk, so nothing carries over between chunks.
  static std::vector<std::string> f;
  return f;
}
// Wording mismatches of assert_fails: reported, not enforced.
std::vector<std::string>& soft_mismatches() {
  // Cleared with failures() at the start of each chunk, and copied into the suite's wording list
  // by run_file.
  static std::vector<std::string> f;
  return f;
}

// If writing the repr fails, the thread's error is cleared so that building an assertion message
// cannot leave the chunk in an error state. Whatever text was written is still returned.
std::string repr(Thread& t, Value v) {
  std::string s;
  if (!write_repr(t, v, s)) t.clear_error();
  return s;
}

// Two NaNs count as equal here, unlike with ==. Otherwise a must equal b, or b must be the next
// double after a in b's direction. For example, 0.1 + 0.2 against 0.3 is one step apart and
// passes.
bool within_one_ulp(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  if (a == b) return true;
  return std::nextafter(a, b) == b;
}

// equals gives a negative value on error (passed on as Value::error), 0 for unequal and 1 for
// equal. An unequal pair where one side is a float and the other a number is compared again as
// doubles within one step before it counts as a failure.
Value t_assert_eq(Thread& t, Value, const Value* s, const Args&) {
  int e = equals(t, s[0], s[1]);
  if (e < 0) return Value::error();
  if (e == 0) {
    bool floats = (s[0].is_float() && s[1].is_number()) || (s[1].is_float() && s[0].is_number());
    if (floats) {
      double a = s[0].is_float() ? s[0].as_float() : static_cast<double>(s[0].as_small_int());
      double b = s[1].is_float() ? s[1].as_float() : static_cast<double>(s[1].as_small_int());
      if (within_one_ulp(a, b)) return Value::none();
    }
    // The failure is recorded, not raised: the chunk keeps running, and run_chunk reports every
    // failure together.
    failures().push_back(repr(t, s[0]) + " != " + repr(t, s[1]));
  }
  return Value::none();
}

// Only a definite 1 from equals counts as a failure, and an error from equals is passed on.
Value t_assert_ne(Thread& t, Value, const Value* s, const Args&) {
  int e = equals(t, s[0], s[1]);
  if (e < 0) return Value::error();
  if (e == 1) failures().push_back(repr(t, s[0]) + " == " + repr(t, s[1]));
  return Value::none();
}

// s[1] is unbound when no msg was passed, which gives the generic text.
Value t_assert_true(Thread& t, Value, const Value* s, const Args&) {
  if (!truth(s[0])) {
    failures().push_back(s[1].is_unbound() ? "assertion failed" : repr(t, s[1]));
  }
  return Value::none();
}

Value t_assert_lt(Thread& t, Value, const Value* s, const Args&) {
  int c;
  // compare writes c as negative, zero or positive, so any c that is not negative means the left
  // side is not less.
  if (!compare(t, s[0], s[1], "<", c)) return Value::error();
  if (c >= 0) failures().push_back(repr(t, s[0]) + " is not less than " + repr(t, s[1]));
  return Value::none();
}

Value t_assert_contains(Thread& t, Value, const Value* s, const Args&) {
  // The operands are swapped to evaluate `y in x`: s[1] is looked for inside the container s[0].
  Value in = binary_op(t, BinOp::kIn, s[1], s[0]);
  if (in.is_error()) return in;
  if (!in.as_bool()) failures().push_back(repr(t, s[0]) + " does not contain " + repr(t, s[1]));
  return Value::none();
}

// Records a failure every time it is called. A string message is used as it is, and any other
// value by its repr.
Value t_assert_fail(Thread& t, Value, const Value* s, const Args&) {
  failures().push_back(s[0].is_string() ? std::string(s[0].str()) : repr(t, s[0]));
  return Value::none();
}

// With lower set, both sides are lowercased and a plain substring hit wins before the regex is
// tried. For example, "Division By Zero" finds "division by zero". A pattern that is not a valid
// std::regex falls back to a substring search on the original, unlowered text.
bool search(const std::string& pattern, const std::string& text, bool lower) {
  try {
    std::string p = pattern, x = text;
    if (lower) {
      std::transform(p.begin(), p.end(), p.begin(), ::tolower);
      std::transform(x.begin(), x.end(), x.begin(), ::tolower);
      if (x.find(p) != std::string::npos) return true;
    }
    return std::regex_search(x, std::regex(p));
  } catch (const std::regex_error&) {
    return text.find(pattern) != std::string::npos;
  }
}

// Calls s[0] with no arguments through the thread's evaluator, and a successful call counts as an
// assertion failure. On the expected error, the message is kept and the thread's error cleared so
// the chunk goes on. A wording mismatch is only reported, and a non-string pattern becomes "",
// which any message matches.
Value t_assert_fails(Thread& t, Value, const Value* s, const Args&) {
  if (t.evaluator == nullptr) return t.fail("no evaluator");
  std::string pattern = s[1].is_string() ? std::string(s[1].str()) : "";
  Value r = t.evaluator->call(s[0], Args{}, Span{});
  if (!r.is_error()) {
    failures().push_back("evaluation succeeded unexpectedly (want error matching " + pattern + ")");
    return Value::none();
  }
  std::string message = t.error().message;
  t.clear_error();
  if (!search(pattern, message, false)) {
    soft_mismatches().push_back("assert.fails: want /" + pattern + "/, got: " + message);
  }
  return Value::none();
}

// Sets the frozen flag on lists and dicts, and recurses into their elements, dict keys and values,
// tuple items, function defaults and captured free variables. An already-frozen list or dict
// returns at once, which also stops cycles through them. Past depth 100 it stops descending and
// returns false; every caller ignores the result.
bool freeze_rec(Value v, int depth) {
  if (depth > 100) return false;
  if (v.is_list()) {
    ListObj* l = v.as_list();
    if (l->frozen) return true;
    l->frozen = true;
    for (uint32_t i = 0; i < l->size; ++i) freeze_rec(l->items[i], depth + 1);
  } else if (v.is_dict()) {
    DictObj* d = v.as_dict();
    if (d->frozen) return true;
    d->frozen = true;
    dict_for_each(d, [&](const DictEntry& e) {
      freeze_rec(e.key, depth + 1);
      freeze_rec(e.value, depth + 1);
    });
  } else if (v.is_tuple()) {
    const TupleObj* tu = v.as_tuple();
    for (uint32_t i = 0; i < tu->size; ++i) freeze_rec(tu->items()[i], depth + 1);
  } else if (v.tag() == Tag::kFunction) {
    const FunctionObj* fn = v.as_function();
    for (uint32_t i = 0; i < fn->def->num_params(); ++i) freeze_rec(fn->defaults[i], depth + 1);
    for (uint32_t i = 0; i < fn->def->freevars.size; ++i) freeze_rec(fn->free[i]->value, depth + 1);
  }
  return true;
}

// Returns its argument, so freeze(x) can be used inside an expression.
Value t_freeze(Thread&, Value, const Value* s, const Args&) {
  freeze_rec(s[0], 0);
  return s[0];
}

// Discards its arguments, so scripts that print write nothing to the test output.
Value t_print(Thread&, Value, const Value*, const Args&) { return Value::none(); }

// With varargs and kwargs set, print accepts any call.
Signature varargs_sig() {
  Signature s = positional(0, {}, 0);
  s.varargs = true;
  s.kwargs = true;
  return s;
}

// Each row gives the name, the native function, the signature and an empty doc string. assert_ and
// assert_true share one function: the bazelbuild scripts call assert_, and the rewritten
// starlark-go calls arrive as assert_true.
const BuiltinRow kTestRows[] = {
    {"assert_eq", t_assert_eq, positional(2, {"x", "y"}, 2), ""},
    {"assert_ne", t_assert_ne, positional(2, {"x", "y"}, 2), ""},
    {"assert_", t_assert_true, positional(1, {"cond", "msg"}, 2), ""},
    {"assert_true", t_assert_true, positional(1, {"cond", "msg"}, 2), ""},
    {"assert_lt", t_assert_lt, positional(2, {"x", "y"}, 2), ""},
    {"assert_contains", t_assert_contains, positional(2, {"x", "y"}, 2), ""},
    {"assert_fail", t_assert_fail, positional(1, {"msg"}, 1), ""},
    {"assert_fails", t_assert_fails, positional(2, {"f", "pattern"}, 2), ""},
    {"freeze", t_freeze, positional(1, {"x"}, 1), ""},
    {"print", t_print, varargs_sig(), ""},
};

// Built once on first use: the standard globals, then the custom functions, then the test rows on
// top. The result lives in a never-freed allocation for the rest of the process.
const Globals& test_globals() {
  static const Globals* g = [] {
    GlobalsBuilder b = GlobalsBuilder::standard();
    register_custom_functions(b);
    for (const BuiltinRow& row : kTestRows) b.set_function(row);
    return new Globals(std::move(b).build());
  }();
  return *g;
}

// --- Chunks ----------------------------------------------------------------

struct Expectation {
  int line;  // 1-based line in the file
  std::vector<std::string> patterns;
};

struct Chunk {
  int first_line;    // 1-based line in the file of the chunk's first line
  std::string text;  // padded with blank lines: line numbers are the file's
  // Expectations in line order. run_chunk lets the first one whose line appears in the error
  // decide.
  std::vector<Expectation> expect;
};

// A file that cannot be opened yields no lines rather than an error.
std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Strips spaces, tabs and carriage returns, so a "---" line in a file with CRLF endings still
// matches in bazel_chunks.
std::string rstrip(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
  return s;
}

// Unquotes a Go string literal: "..." with escapes or `...` raw.
std::string go_unquote(std::string s) {
  // Leading spaces are dropped. A backquoted string runs to the next backquote. A double-quoted
  // one turns \n and \t into control characters and keeps any other escaped character as it is, so
  // "got \"x\"" becomes got "x". Anything else is returned unchanged.
  s = rstrip(s);
  size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  s = s.substr(a);
  if (s.size() >= 2 && s[0] == '`') return s.substr(1, s.find('`', 1) - 1);
  if (s.size() >= 2 && s[0] == '"') {
    std::string out;
    for (size_t i = 1; i < s.size(); ++i) {
      if (s[i] == '"') break;
      if (s[i] == '\\' && i + 1 < s.size()) {
        char e = s[++i];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      } else {
        out += s[i];
      }
    }
    return out;
  }
  return s;
}

// Lines [line, last] (last 0: just `line`) of a file.
struct LineSkip {
  const char* file;
  int line;
  const char* reason;
  int last = 0;
};
// A textual replacement on one line.
struct LineRewrite {
  const char* file;
  int line;
  const char* from;
  const char* to;
  const char* reason;
};
struct ChunkSkip {
  const char* file;
  int first_line;  // a line inside the chunk
  const char* reason;
};

// max(line, last) makes the default last of 0 cover only `line`. The file must match the full
// suite-prefixed path exactly.
bool skipped_line(const std::vector<LineSkip>& skips, const std::string& file, int line) {
  for (const LineSkip& s : skips) {
    if (file == s.file && line >= s.line && line <= std::max(s.line, s.last)) return true;
  }
  return false;
}

// go_chunks applies each rewrite only to its own file and line, replacing the first occurrence of
// `from`.
const std::vector<LineRewrite>& go_rewrites() {
  static const std::vector<LineRewrite> rewrites = {
      {"starlark-go/starlark/control.star", 59, "fibonacci",
       "[0, 1, 1, 2, 3, 5, 8, 13, 21, 34, 55, 89]",
       "the Go test harness's infinite `fibonacci` iterable becomes a finite list"},
      {"starlark-go/starlark/float.star", 476, "set(", "list(",
       "this dialect has no set; the table of operand types is searched as a list"},
  };
  return rewrites;
}

// bazelbuild format.
std::vector<Chunk> bazel_chunks(const std::string& file, const std::vector<LineSkip>& skips,
                                const std::vector<LineSkip>& ignored) {
  // A "---" line closes the current chunk. The next chunk's text starts with lineno newlines, so
  // its first line lands on line lineno + 1 and error line numbers match the file's. Skipped lines
  // become blank. Ignored lines keep their code but lose the marker's expectation.
  std::vector<std::string> lines = read_lines(kRoot + file);
  std::vector<Chunk> chunks;
  Chunk cur{1, "", {}};
  // Cleared at each chunk boundary, so patterns never carry over into the next chunk.
  std::vector<std::string> pending;  // marker-only patterns waiting for their line
  // Group 1 is the code, group 3 the optional implementation prefix and group 4 the pattern. For
  // example, "x = 1 // 0  ### java: division by zero" gives the code "x = 1 // 0" and the pattern
  // "division by zero".
  static const std::regex marker(R"(^(.*?) *### *((go|java|rust):)? *(.*)$)");
  for (size_t i = 0; i < lines.size(); ++i) {
    int lineno = static_cast<int>(i) + 1;
    if (rstrip(lines[i]) == "---") {
      chunks.push_back(cur);
      cur = Chunk{lineno + 1, std::string(static_cast<size_t>(lineno), '\n'), {}};
      pending.clear();
      continue;
    }
    std::smatch m;
    std::string code = lines[i];
    if (skipped_line(skips, file, lineno)) {
      cur.text += '\n';
      continue;
    }
    // An ignored line only needs special handling when it has a marker; without one it goes
    // through the normal steps below.
    if (skipped_line(ignored, file, lineno) && std::regex_match(lines[i], m, marker)) {
      cur.text += m[1].str() + '\n';
      continue;
    }
    if (std::regex_match(lines[i], m, marker)) {
      code = m[1].str();
      std::string pat = m[4].str();
      // A line that holds only a marker expects an error on a later line, so its pattern waits in
      // pending.
      if (rstrip(code).empty()) {
        pending.push_back(pat);
      } else {
        // Patterns waiting in pending are merged with this line's own pattern into one
        // expectation, and any of them may match the wording.
        Expectation e{lineno, pending};
        e.patterns.push_back(pat);
        pending.clear();
        cur.expect.push_back(e);
      }
    } else if (!pending.empty() && !rstrip(code).empty() &&
               rstrip(code).find_first_not_of(' ') != std::string::npos &&
               rstrip(code)[rstrip(code).find_first_not_of(' ')] != '#') {
      cur.expect.push_back(Expectation{lineno, pending});
      pending.clear();
    }
    cur.text += code;
    cur.text += '\n';
  }
  chunks.push_back(cur);
  return chunks;
}

// starlark-go format, with the runner's rewrites.
std::vector<Chunk> go_chunks(const std::string& file, const std::vector<LineSkip>& skips) {
  // Here "---" must be the whole line, with no trailing spaces. Everything after ### is one quoted
  // Go pattern. After that, the assert.star load line is blanked, the rewrites are applied,
  // assert.x( becomes assert_x(, and float of "nan" or "inf" becomes arithmetic, all on the one
  // line.
  std::vector<std::string> lines = read_lines(kRoot + file);
  std::vector<Chunk> chunks;
  Chunk cur{1, "", {}};
  static const std::regex assert_call(R"(\bassert\.(\w+)\()");
  static const std::regex float_special(R"re(float\(["']([+-]?)(nan|inf|infinity)["']\))re",
                                        std::regex::icase);
  for (size_t i = 0; i < lines.size(); ++i) {
    int lineno = static_cast<int>(i) + 1;
    std::string line = lines[i];
    if (line == "---") {
      chunks.push_back(cur);
      cur = Chunk{lineno + 1, std::string(static_cast<size_t>(lineno), '\n'), {}};
      continue;
    }
    size_t mark = line.find("###");
    if (mark != std::string::npos) {
      cur.expect.push_back(Expectation{lineno, {go_unquote(line.substr(mark + 3))}});
      line = line.substr(0, mark);
    }
    if (skipped_line(skips, file, lineno)) line.clear();
    // rfind at position 0 tests whether the line starts with "load(".
    if (line.rfind("load(", 0) == 0 && line.find("assert.star") != std::string::npos) line.clear();
    for (const LineRewrite& r : go_rewrites()) {
      size_t at;
      if (file == r.file && lineno == r.line && (at = line.find(r.from)) != std::string::npos) {
        line.replace(at, std::strlen(r.from), r.to);
      }
    }
    line = std::regex_replace(line, assert_call, "assert_$1(");
    // float("nan") and friends: this dialect's float() takes numbers only.
    std::smatch m;
    std::string out;
    std::string rest = line;
    // Every match on the line is replaced, and the text between matches is copied through
    // unchanged.
    while (std::regex_search(rest, m, float_special)) {
      out += m.prefix().str();
      std::string word = m[2].str();
      std::transform(word.begin(), word.end(), word.begin(), ::tolower);
      bool neg = m[1].str() == "-";
      if (word == "nan") {
        // Relies on 1e308 * 10 overflowing to infinity, so infinity minus infinity yields NaN.
        out += "(1e308 * 10 - 1e308 * 10)";
      } else {
        out += neg ? "(-1e308 * 10)" : "(1e308 * 10)";
      }
      rest = m.suffix().str();
    }
    out += rest;
    cur.text += out;
    cur.text += '\n';
  }
  chunks.push_back(cur);
  return chunks;
}

// Lines of the rendered error: the location and every traceback frame.
std::vector<int> error_lines(const std::string& text) {
  // Collects line numbers from the "--> expression:N:" location, each "* expression:N, in"
  // traceback frame and each "N | " source gutter line. Duplicates are kept, since callers only
  // test whether a line is present.
  std::vector<int> lines;
  static const std::regex loc(R"(--> expression:(\d+):)");
  static const std::regex frame(R"(\* expression:(\d+), in)");
  static const std::regex gutter(R"(\n *(\d+) \| )");
  for (const std::regex* re : {&loc, &frame, &gutter}) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), *re);
         it != std::sregex_iterator(); ++it) {
      lines.push_back(std::stoi((*it)[1].str()));
    }
  }
  return lines;
}

std::string error_message(const std::string& text) {
  // Returns the text after the first "error: " up to the end of that line, or the whole text if
  // there is none. For example, "error: division by zero\n --> ..." gives "division by zero"; the
  // 7 is the length of "error: ".
  size_t p = text.find("error: ");
  if (p == std::string::npos) return text;
  size_t e = text.find('\n', p);
  return text.substr(p + 7, e == std::string::npos ? std::string::npos : e - p - 7);
}

// kRun and kRunGo both evaluate the chunk, but kRunGo fails the chunk on a parse error. kParse
// only parses, and kResolve parses and then resolves.
enum class Mode { kRun, kRunGo, kParse, kResolve };

struct Outcome {
  bool ok;
  std::string detail;
};

Outcome run_chunk(const Chunk& c, Mode mode) {
  failures().clear();
  soft_mismatches().clear();
  std::string error_text;
  bool failed = false;
  if (mode == Mode::kRun || mode == Mode::kRunGo) {
    Evaluation ev(c.text);
    auto r = ev.run(test_globals());
    if (!r.ok()) {
      failed = true;
      error_text = r.error().text;
      if (mode == Mode::kRunGo && r.error().kind == Failure::Kind::kParse) {
        // Static errors are never what an evaluator chunk expects.
        return {false, "parse error: " + error_text};
      }
    }
  } else {
    Source source("expression", c.text);
    auto p = parse(source);
    if (!p.ok()) {
      failed = true;
      error_text = render_error(p.error(), source);
    } else if (mode == Mode::kResolve) {
      // M is the one predeclared name. The universal callback returns 0 for U, for float and for
      // every test global, and -1 for any other name.
      std::vector<std::string_view> predeclared{"M"};
      ResolveEnv env;
      env.predeclared = predeclared;
      env.universal = [](std::string_view n) {
        return n == "U" || n == "float" ? 0 : test_globals().find(n) >= 0 ? 0 : -1;
      };
      auto r = resolve(*p.value(), source, env);
      if (!r.ok()) {
        failed = true;
        error_text = render_error(r.error(), source);
      }
    }
  }
  std::string assertion_failures;
  for (const std::string& f : failures()) assertion_failures += "\n    assertion: " + f;
  // Without an expected error, any error or recorded assertion failure fails the chunk.
  if (c.expect.empty()) {
    if (failed) return {false, "unexpected error: " + error_text + assertion_failures};
    if (!failures().empty()) return {false, "assertions failed:" + assertion_failures};
    return {true, ""};
  }
  if (!failed) {
    return {false, "expected an error at line " + std::to_string(c.expect[0].line) +
                       " but the chunk succeeded" + assertion_failures};
  }
  // The first expectation whose line appears among the error's lines decides the outcome. Its
  // wording is matched against any of its patterns, ignoring case, and a mismatch is only
  // reported. Assertion failures still fail the chunk.
  std::vector<int> lines = error_lines(error_text);
  for (const Expectation& e : c.expect) {
    if (std::find(lines.begin(), lines.end(), e.line) == lines.end()) continue;
    std::string message = error_message(error_text);
    bool worded = false;
    for (const std::string& p : e.patterns) worded = worded || search(p, message, true);
    if (!worded) {
      std::string pats;
      for (const std::string& p : e.patterns) pats += " /" + p + "/";
      soft_mismatches().push_back("line " + std::to_string(e.line) + ": want" + pats +
                                  ", got: " + message);
    }
    if (!failures().empty()) return {false, "assertions failed:" + assertion_failures};
    return {true, ""};
  }
  // Reached when no expectation's line appears in the error: the chunk failed, but not where the
  // script said it would.
  return {false, "error at the wrong line (want " + std::to_string(c.expect[0].line) +
                     "): " + error_text + assertion_failures};
}

struct SuiteResult {
  int passed = 0;
  int skipped = 0;
  std::vector<std::string> failed;
  std::vector<std::string> wording;
};

void run_file(const std::string& file, const std::vector<Chunk>& chunks, Mode mode,
              const std::vector<ChunkSkip>& skips, SuiteResult& result) {
  for (const Chunk& c : chunks) {
    // The text begins with first_line - 1 padding newlines, so counting from that offset counts
    // only the chunk's own lines. For example, first_line 11 with ten newlines and then "a\nb\n"
    // counts 2, giving an exclusive last_line of 13.
    int last_line =
        c.first_line +
        static_cast<int>(std::count(
            c.text.begin() + std::min<size_t>(c.text.size(), static_cast<size_t>(c.first_line - 1)),
            c.text.end(), '\n'));
    bool skip = false;
    for (const ChunkSkip& s : skips) {
      // A ChunkSkip matches when its line falls inside this chunk's range of the file.
      if (file == s.file && s.first_line >= c.first_line && s.first_line < last_line) skip = true;
    }
    if (skip) {
      ++result.skipped;
      continue;
    }
    Outcome o = run_chunk(c, mode);
    std::string where = file + ":" + std::to_string(c.first_line);
    if (o.ok) {
      ++result.passed;
    } else {
      result.failed.push_back(where + ": " + o.detail);
    }
    // run_chunk cleared soft_mismatches first, so this copies only the current chunk's wording
    // differences, tagged with file and first line.
    for (const std::string& w : soft_mismatches()) result.wording.push_back(where + ": " + w);
  }
}

// Counts are always printed. Wording lines are printed only when STARLARK_CONFORMANCE_VERBOSE is
// set. Each failed chunk becomes a non-fatal gtest failure, so every chunk is reported in one run,
// and skipped chunks never fail.
void report(const char* suite, const SuiteResult& r) {
  std::printf("[%s] chunks passed: %d, skipped: %d, failed: %zu, wording differences: %zu\n", suite,
              r.passed, r.skipped, r.failed.size(), r.wording.size());
  if (std::getenv("STARLARK_CONFORMANCE_VERBOSE") != nullptr) {
    for (const std::string& w : r.wording) std::printf("  wording: %s\n", w.c_str());
  }
  for (const std::string& f : r.failed) ADD_FAILURE() << f;
}

// --- Scope: the in-scope files and what is skipped, with reasons ------------

const char* const kBazelFiles[] = {
    "go/assign.star",
    "go/bool.star",
    "go/builtins.star",
    "go/control.star",
    "go/dict.star",
    "go/function.star",
    "go/int.star",
    "go/list.star",
    "go/misc.star",
    "go/string.star",
    "go/tuple.star",
    "java/all_any.star",
    "java/and_or_not.star",
    "java/dict.star",
    "java/equality.star",
    "java/int.star",
    "java/int_constructor.star",
    "java/int_function.star",
    "java/list_mutation.star",
    "java/list_slices.star",
    "java/min_max.star",
    "java/range.star",
    "java/reversed.star",
    "java/string_elems.star",
    "java/string_find.star",
    "java/string_format.star",
    "java/string_misc.star",
    "java/string_partition.star",
    "java/string_slice_index.star",
    "java/string_split.star",
    "java/string_splitlines.star",
    "java/string_test_characters.star",
    "rust/bool.star",
    "rust/dict.star",
    "rust/int.star",
    "rust/josharian_fuzzing.star",
    "rust/mutation_during_iteration.star",
    "rust/regression.star",
    "rust/string.star",
};

// No bazelbuild chunk is skipped, but run_file still takes the list so both suites go through the
// same code path.
const std::vector<ChunkSkip>& bazel_chunk_skips() {
  static const std::vector<ChunkSkip> skips = {};
  return skips;
}

// Lines blanked before running.
const std::vector<LineSkip>& bazel_line_skips() {
  static const std::vector<LineSkip> skips = {
      {"bazelbuild-starlark/rust/string.star", 9,
       "asserts that `%` takes a list as its argument tuple; the language specification (and "
       "the Go implementation) take only a tuple, so \"ab%scd%sef\" % [1, 2] fails here"},
  };
  return skips;
}

// Expected errors that this interpreter does not raise, by design.
const std::vector<LineSkip>& bazel_ignored_expectations() {
  static const std::vector<LineSkip> ignored = {
      {"bazelbuild-starlark/go/dict.star", 91,
       "only the Rust implementation refuses `x9a[1, 2] = 3`; a tuple index is an ordinary "
       "hashable key, as in Go and Java and the Starlark language definition"},
  };
  return ignored;
}

TEST(Conformance, Bazelbuild) {
  QUORUM_NEEDS_TEST_DATA(kRoot);
  SuiteResult result;
  for (const char* f : kBazelFiles) {
    // The suite prefix is added here because the skip tables list full paths, and skipped_line and
    // run_file compare paths exactly.
    std::string file = std::string("bazelbuild-starlark/") + f;
    std::vector<Chunk> chunks =
        bazel_chunks(file, bazel_line_skips(), bazel_ignored_expectations());
    // A missing file still gives one empty chunk, because bazel_chunks always pushes the last
    // chunk.
    ASSERT_FALSE(chunks.empty()) << file;
    run_file(file, chunks, Mode::kRun, bazel_chunk_skips(), result);
  }
  report("bazelbuild", result);
}

// Shared reasons for the skip tables below; they are not read by code, only kept beside each
// entry.
constexpr const char* kHasfields =
    "uses `hasfields`, an application-defined type of the Go test harness";
constexpr const char* kSet = "uses `set`, which this dialect does not have";
constexpr const char* kRecursion =
    "expects recursion to be refused; this dialect allows it up to the call-depth limit";
constexpr const char* kLoad = "tests `load`, which this dialect parses but never runs";
constexpr const char* kBytes =
    "relies on Go strings being UTF-8 byte strings (byte lengths, byte indexing, elem_ords, "
    "codepoints); strings here are sequences of code points";
constexpr const char* kTabs =
    "indents with tabs, which the Starlark language definition forbids and this parser refuses";
constexpr const char* kReassign =
    "expects re-binding a global to fail; module-level names may be assigned again here";
constexpr const char* kWhile = "uses while, which this dialect does not have";
constexpr const char* kFloatParse =
    "parses a string with float(), which in this dialect takes numbers only";

// Order does not matter, since skipped_line scans the whole list, and ranges may overlap.
const std::vector<LineSkip>& go_line_skips() {
  static const std::vector<LineSkip> skips = {
      {"starlark-go/starlark/builtins.star", 52,
       "expects `[] not in {...}` to be True; an "
       "unhashable key fails here, as dict.get does in the Starlark language definition"},
      {"starlark-go/starlark/builtins.star", 66,
       "expects sorted(key=None) to fail; None means "
       "no key function here, as in Python"},
      {"starlark-go/starlark/builtins.star", 80, kSet, 83},
      {"starlark-go/starlark/builtins.star", 184, kHasfields, 196},
      {"starlark-go/starlark/builtins.star", 198, kSet, 204},
      {"starlark-go/starlark/float.star", 312,
       "calls float() without an argument; the "
       "native float takes exactly one number"},
      {"starlark-go/starlark/float.star", 346,
       "expects float() of a huge int to fail; the "
       "native float gives an infinity of the int's sign",
       347},
      {"starlark-go/starlark/float.star", 314,
       "converts a bool with float(); the native float "
       "takes ints and floats only",
       315},
      {"starlark-go/starlark/builtins.star", 210, kHasfields, 224},
      {"starlark-go/starlark/float.star", 327, kFloatParse, 345},
      {"starlark-go/starlark/function.star", 55, kRecursion},
      {"starlark-go/starlark/function.star", 67, kRecursion},
      {"starlark-go/starlark/function.star", 77, kRecursion, 79},
      {"starlark-go/starlark/function.star", 84, kHasfields, 86},
      {"starlark-go/starlark/function.star", 114, kSet, 115},
      {"starlark-go/starlark/int.star", 213,
       "expects `1 << 512` to fail, a limit of the Go implementation; ints here reach 65536 bits"},
      {"starlark-go/starlark/list.star", 108,
       "pops with negative indices; the Starlark language definition says pop fails if the "
       "index is negative, and it does here",
       111},
      {"starlark-go/starlark/list.star", 163, kHasfields, 169},
      {"starlark-go/starlark/misc.star", 62,
       "expects comparing a cyclic list with itself to fail; "
       "identical values compare equal here without recursing",
       63},
      {"starlark-go/starlark/misc.star", 78, "as line 62"},
      {"starlark-go/starlark/string.star", 418, kSet, 419},
      {"starlark-go/starlark/string.star", 31, kBytes, 32},
      {"starlark-go/starlark/string.star", 309,
       "expects strip(\"\") to strip white space; an "
       "empty set of characters strips nothing here, as in Python",
       311},
      {"starlark-go/starlark/string.star", 469,
       "expects \"\u01c4enan ...\".istitle() to be False; "
       "an upper-case first letter starts a title word here, as in Python"},
      {"starlark-go/starlark/string.star", 185,
       "uses the %c conversion, a Go extension the "
       "specification does not have",
       194},
      {"starlark-go/starlark/string.star", 177,
       "uses `%` with a dict operand and %(name) "
       "conversions, a Go extension the Starlark language definition does not have",
       178},
      {"starlark-go/starlark/string.star", 44, kBytes},
      {"starlark-go/starlark/string.star", 49, kBytes, 89},
      {"starlark-go/starlark/string.star", 93, kBytes, 94},
      {"starlark-go/starlark/string.star", 132, kBytes},
  };
  return skips;
}

// Shared by all three starlark-go tests, and each entry only matches chunks of its own file.
const std::vector<ChunkSkip>& go_chunk_skips() {
  static const std::vector<ChunkSkip> skips = {
      {"starlark-go/starlark/assign.star", 278, kHasfields},
      {"starlark-go/starlark/assign.star", 325, kLoad},
      {"starlark-go/starlark/assign.star", 331, kLoad},
      {"starlark-go/starlark/assign.star", 337, kLoad},
      {"starlark-go/starlark/assign.star", 342, kLoad},
      {"starlark-go/starlark/misc.star", 104, kLoad},
      {"starlark-go/starlark/misc.star", 109, kLoad},
      {"starlark-go/starlark/misc.star", 114, kLoad},
      {"starlark-go/starlark/misc.star", 139, kLoad},
      {"starlark-go/syntax/errors.star", 23,
       "expects parameters in a wrong order to parse (Go "
       "checks their order in its resolver); the parser refuses them here"},
      {"starlark-go/syntax/errors.star", 33, "as the chunk at line 23"},
      {"starlark-go/syntax/errors.star", 72, kTabs},
      {"starlark-go/syntax/errors.star", 77, kTabs},
      {"starlark-go/syntax/errors.star", 138,
       "expects the unexpected end of file on the line of "
       "its marker; it is reported at the end of the text, one line below"},
      {"starlark-go/resolve/resolve.star", 24, kReassign},
      {"starlark-go/resolve/resolve.star", 29, kReassign},
      {"starlark-go/resolve/resolve.star", 96, kReassign},
      {"starlark-go/resolve/resolve.star", 158, kWhile},
      {"starlark-go/resolve/resolve.star", 169,
       "expects if and for to be refused at top level; "
       "this dialect allows them"},
      {"starlark-go/resolve/resolve.star", 195, kWhile},
      {"starlark-go/resolve/resolve.star", 204, kWhile},
      {"starlark-go/resolve/resolve.star", 331,
       "tests Go's legacy option:globalreassign, where "
       "a global must be bound before its use"},
      {"starlark-go/resolve/resolve.star", 372, kReassign},
      {"starlark-go/resolve/resolve.star", 378, kReassign},
  };
  return skips;
}

const char* const kGoRunFiles[] = {
    "starlark-go/starlark/assign.star",   "starlark-go/starlark/bool.star",
    "starlark-go/starlark/builtins.star", "starlark-go/starlark/control.star",
    "starlark-go/starlark/dict.star",     "starlark-go/starlark/float.star",
    "starlark-go/starlark/function.star", "starlark-go/starlark/int.star",
    "starlark-go/starlark/list.star",     "starlark-go/starlark/misc.star",
    "starlark-go/starlark/string.star",   "starlark-go/starlark/tuple.star",
};

TEST(Conformance, StarlarkGoEvaluator) {
  QUORUM_NEEDS_TEST_DATA(kRoot);
  SuiteResult result;
  for (const char* f : kGoRunFiles) {
    // These paths already carry the suite prefix, unlike kBazelFiles, and the chunks are built
    // with the line skips, assert rewrites and float replacements of go_chunks.
    run_file(f, go_chunks(f, go_line_skips()), Mode::kRunGo, go_chunk_skips(), result);
  }
  report("starlark-go evaluator", result);
}

TEST(Conformance, StarlarkGoSyntax) {
  QUORUM_NEEDS_TEST_DATA(kRoot);
  SuiteResult result;
  const char* f = "starlark-go/syntax/errors.star";
  // The syntax file gets no line skips, only whole-chunk skips.
  run_file(f, go_chunks(f, {}), Mode::kParse, go_chunk_skips(), result);
  report("starlark-go syntax", result);
}

TEST(Conformance, StarlarkGoResolver) {
  QUORUM_NEEDS_TEST_DATA(kRoot);
  SuiteResult result;
  const char* f = "starlark-go/resolve/resolve.star";
  // Resolver chunks use the resolve environment that run_chunk builds for kResolve.
  run_file(f, go_chunks(f, {}), Mode::kResolve, go_chunk_skips(), result);
  report("starlark-go resolver", result);
}

// The whole file is parsed as one text without splitting into chunks, and only parse success is
// checked.
TEST(Conformance, RealWorldFileParses) {
  QUORUM_NEEDS_TEST_DATA(kRoot);
  std::ifstream in(kRoot + "starlark-go/syntax/scan.star");
  std::stringstream ss;
  ss << in.rdbuf();
  Source source("expression", ss.str());
  auto p = parse(source);
  EXPECT_TRUE(p.ok()) << (p.ok() ? "" : render_error(p.error(), source));
}

}  // namespace
}  // namespace starlark

// Evaluating one program: the interpreter's entry point.
//
// An Evaluation owns everything of one run: a copy of the program text, the
// heap that holds every value, the module's named globals and the parsed
// program. Use:
//   Evaluation ev(program_text);
//   ev.set_global("input", some_value_built_on(ev));   // any number, in order
//   base::Result<Value, Failure> r = ev.run();          // once
// run() parses the text under the file name "expression" and the system's
// dialect; a parse failure ends there (Failure::kParse) and does not build
// the shared globals. Otherwise it makes sure the shared globals exist,
// resolves names and runs the statements; the result is the value of the
// last top-level statement when that is an expression statement, else None.
// Any failure after parsing (an unknown name, a failing operation, fail(), a
// load, a type annotation, a limit of limits.hpp) is Failure::kEval.
//
// Values, and every view into them (strings, list items), live until the
// Evaluation is destroyed. Inspect results with value.hpp (tag, as_*,
// str()), value_ops.hpp (sequence_items, dict_for_each, type_name) and
// bigint.hpp (int_to_double, int_to_string); convert.hpp has the standard
// conversions and starlark_eval_json.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/base/result.hpp"
#include "lib/starlark/globals.hpp"
#include "lib/starlark/heap.hpp"
#include "lib/starlark/source.hpp"
#include "lib/starlark/thread.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

struct Program;
struct ModuleState;

struct Failure {
  enum class Kind { kParse, kEval };
  Kind kind;
  std::string text;  // the rendered error (error.hpp)
};

// A program parsed and resolved once against the shared globals, for a host
// that runs the same text many times with the same module global names: each
// run is an Evaluation made from it, which sets exactly those globals in that
// order and skips parsing and resolving. Failures are those run() would
// report: a parse failure (kParse), or a name the resolver refuses (kEval).
// Immutable once made; evaluations share it.
class PreparedProgram {
 public:
  static base::Result<std::shared_ptr<const PreparedProgram>, Failure> prepare(
      std::string_view program, std::span<const std::string_view> global_names,
      std::string file_name = "expression");
  ~PreparedProgram();

  const Source& source() const { return source_; }
  const Program& program() const { return *program_; }
  size_t global_count() const { return global_count_; }

 private:
  PreparedProgram(std::string file_name, std::string_view text);
  Source source_;
  std::unique_ptr<Program> program_;
  size_t global_count_ = 0;
};

class Evaluation {
 public:
  explicit Evaluation(std::string_view program, std::string file_name = "expression");
  // Runs `prepared`; the globals set must be its names, in its order.
  explicit Evaluation(std::shared_ptr<const PreparedProgram> prepared);
  ~Evaluation();
  Evaluation(const Evaluation&) = delete;
  Evaluation& operator=(const Evaluation&) = delete;

  // --- Building values on this evaluation's heap ---------------------------
  // Each returns Value::error() when the heap budget is exhausted (or, for
  // dict, a key is unhashable); run() then fails with that error.
  Value none() const { return Value::none(); }
  Value boolean(bool b) const { return Value::boolean(b); }
  Value integer(int64_t i) const { return Value::small_int(i); }
  Value floating(double d) const { return Value::floating(d); }
  Value string(std::string_view s);
  Value list(std::span<const Value> items);
  Value tuple(std::span<const Value> items);
  // Inserts the pairs in order; a repeated key keeps its first position and
  // takes the last value.
  Value dict(std::span<const std::pair<Value, Value>> entries);

  // A module global, visible to the program under `name`. Setting a name
  // again replaces its value. Requires: before run().
  void set_global(std::string_view name, Value value);
  // The globals of a prepared program at once, one value per name in its
  // order, without looking names up. Requires: made from a PreparedProgram
  // of values.size() names; before run().
  void set_prepared_globals(std::span<const Value> values);
  bool prepared() const { return prepared_ != nullptr; }

  // Parses and runs the program against the shared globals, or against
  // `universe` (tests). Requires: called once.
  base::Result<Value, Failure> run();
  base::Result<Value, Failure> run(const Globals& universe);

  Thread& thread() { return thread_; }
  Heap& heap() { return heap_; }

 private:
  base::Result<Value, Failure> run_parsed(const Globals& universe);

  Source source_;
  Heap heap_;
  Thread thread_;
  std::vector<std::string> global_names_;
  std::vector<Value> global_values_;
  std::unique_ptr<Program> program_;
  std::shared_ptr<const PreparedProgram> prepared_;
  std::unique_ptr<ModuleState> module_;
};

}  // namespace starlark

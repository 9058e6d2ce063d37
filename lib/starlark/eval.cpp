/*
 * Runs one Starlark program on its own heap, sized kMaxHeapBytes, and thread. Values and globals
 * are built and set first; run then parses, resolves the names against the set globals and the
 * universe, and evaluates. PreparedProgram parses and resolves once for a fixed list of global
 * names, so that many evaluations can share it. Each of those evaluations supplies matching values
 * by position through set_prepared_globals. Every failure comes back as rendered text tagged as a
 * parse or an evaluation failure.
 */
#include "lib/starlark/eval.hpp"

#include "lib/base/fault.hpp"
#include "lib/starlark/ast.hpp"
#include "lib/starlark/evaluator.hpp"
#include "lib/starlark/parser.hpp"
#include "lib/starlark/resolver.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {

namespace {

// A text past the bound is kept only to one byte beyond it, enough for the
// parser to refuse it.
std::string bounded_text(std::string_view program) {
  // For example, with a bound of N bytes, a longer text is cut to N + 1 bytes.
  return std::string(program.substr(0, kMaxProgramBytes + 1));
}

}  // namespace

Evaluation::Evaluation(std::string_view program, std::string file_name)
    : source_(std::move(file_name), bounded_text(program)), heap_(kMaxHeapBytes), thread_(heap_) {}

// The evaluation keeps only the file name; run_parsed reads the prepared program's own source.
Evaluation::Evaluation(std::shared_ptr<const PreparedProgram> prepared)
    : source_(std::string(prepared->source().file_name()), std::string()),
      heap_(kMaxHeapBytes),
      thread_(heap_),
      prepared_(std::move(prepared)) {}

Evaluation::~Evaluation() = default;

PreparedProgram::PreparedProgram(std::string file_name, std::string_view text)
    : source_(std::move(file_name), bounded_text(text)) {}

PreparedProgram::~PreparedProgram() = default;

base::Result<std::shared_ptr<const PreparedProgram>, Failure> PreparedProgram::prepare(
    std::string_view program, std::span<const std::string_view> global_names,
    std::string file_name) {
  std::shared_ptr<PreparedProgram> out(new PreparedProgram(std::move(file_name), program));
  auto parsed = parse(out->source_);
  if (!parsed.ok()) {
    return base::err(Failure{Failure::Kind::kParse, render_error(parsed.error(), out->source_)});
  }
  out->program_ = std::move(parsed).value();
  const Globals& universe = shared_globals();
  ResolveEnv env;
  env.predeclared = global_names;
  // The lambda holds a reference to the shared globals, used while resolving.
  env.universal = [&universe](std::string_view name) { return universe.find(name); };
  auto resolved = resolve(*out->program_, out->source_, env);
  if (!resolved.ok()) {
    return base::err(Failure{Failure::Kind::kEval, render_error(resolved.error(), out->source_)});
  }
  // The values given later must match these names in count and order.
  out->global_count_ = global_names.size();
  return std::shared_ptr<const PreparedProgram>(std::move(out));
}

Value Evaluation::string(std::string_view s) { return thread_.check(heap_.string(s)); }

Value Evaluation::list(std::span<const Value> items) { return thread_.check(heap_.list(items)); }

Value Evaluation::tuple(std::span<const Value> items) { return thread_.check(heap_.tuple(items)); }

Value Evaluation::dict(std::span<const std::pair<Value, Value>> entries) {
  Value d = thread_.check(heap_.empty_dict(entries.size()));
  if (d.is_error()) return d;
  for (const auto& [k, v] : entries) {
    // A pair holding an error value, such as a string that failed to build, stops the dict at that
    // point.
    if (k.is_error() || v.is_error()) return Value::error();
    if (!dict_set(thread_, d.as_dict(), k, v)) return Value::error();
  }
  return d;
}

void Evaluation::set_global(std::string_view name, Value value) {
  // Setting a name again replaces its value in place, so each name keeps the position of its first
  // setting.
  for (size_t i = 0; i < global_names_.size(); ++i) {
    if (global_names_[i] == name) {
      global_values_[i] = value;
      return;
    }
  }
  global_names_.emplace_back(name);
  global_values_.push_back(value);
}

void Evaluation::set_prepared_globals(std::span<const Value> values) {
  if (!prepared_ || values.size() != prepared_->global_count()) {
    // A plain evaluation, or a wrong count, is a fault rather than an error result.
    QUORUM_FAULT("Evaluation: the globals set differ from the prepared program's");
  }
  global_values_.assign(values.begin(), values.end());
}

base::Result<Value, Failure> Evaluation::run() {
  // A prepared program skips parsing and resolving and goes straight to evaluation.
  if (prepared_) return run_parsed(shared_globals());
  // The shared globals are built only once a program has parsed.
  auto parsed = parse(source_);
  if (!parsed.ok()) {
    return base::err(Failure{Failure::Kind::kParse, render_error(parsed.error(), source_)});
  }
  program_ = std::move(parsed).value();
  return run_parsed(shared_globals());
}

base::Result<Value, Failure> Evaluation::run(const Globals& universe) {
  auto parsed = parse(source_);
  if (!parsed.ok()) {
    return base::err(Failure{Failure::Kind::kParse, render_error(parsed.error(), source_)});
  }
  program_ = std::move(parsed).value();
  return run_parsed(universe);
}

base::Result<Value, Failure> Evaluation::run_parsed(const Globals& universe) {
  const Source& source = prepared_ ? prepared_->source() : source_;
  auto eval_failure = [&](const Error& e) {
    return base::err(Failure{Failure::Kind::kEval, render_error(e, source)});
  };
  // Values built before the run may have exhausted the heap.
  if (thread_.failed()) return eval_failure(thread_.error());
  if (heap_.exhausted()) {
    thread_.fail_memory();
    return eval_failure(thread_.error());
  }
  if (!prepared_) {
    std::vector<std::string_view> predeclared(global_names_.begin(), global_names_.end());
    ResolveEnv env;
    env.predeclared = predeclared;
    env.universal = [&universe](std::string_view name) { return universe.find(name); };
    auto resolved = resolve(*program_, source_, env);
    if (!resolved.ok()) return eval_failure(resolved.error());
  } else if (global_values_.size() != prepared_->global_count()) {
    QUORUM_FAULT("Evaluation: the globals set differ from the prepared program's");
  }
  const Program& program = prepared_ ? prepared_->program() : *program_;
  module_ = std::make_unique<ModuleState>();
  module_->globals.assign(program.num_globals, Value::unbound());
  // Values go into the first module slots in the order they were set, which is the order in which
  // their names were predeclared to the resolver.
  for (size_t i = 0; i < global_values_.size(); ++i) module_->globals[i] = global_values_[i];
  Evaluator evaluator(thread_, program, source, universe, *module_);
  Value v = evaluator.run();
  thread_.evaluator = nullptr;
  if (v.is_error() || thread_.failed()) {
    // An error value without a recorded failure is reported as a memory failure, so the failure
    // always carries an error text.
    if (!thread_.failed()) thread_.fail_memory();
    return eval_failure(thread_.error());
  }
  return v;
}

}  // namespace starlark

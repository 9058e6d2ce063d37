/*
 * Compiles a function's expressions against one input: the tasks (each skipped, compiled once, or
 * mapped into instances), the input split and merge, and the output length. The function is
 * consumed because its tasks are moved out of it. SizeSink counts what the compiled tasks hold,
 * and one sink runs across the whole compilation, so the limits and charges apply to the total.
 * All expressions of a compilation share one Params and one context cache. Params.map is set only
 * while a mapped instance compiles.
 */
#include "src/functions/function.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "src/functions/expression/compile.hpp"
#include "src/functions/expression/context_cache.hpp"
#include "src/functions/expression/work_charges.hpp"

namespace functions::function {
namespace {

namespace ex = expression::expression;
using expression::error::ExpressionError;
using expression::params::Params;
using task::CompiledTask;
using task::Task;

// Counts what a compiled task holds as it would be written: its values and
// the bytes of its texts and keys.
class SizeSink final : public record::Sink {
 public:
  void null() override { ++values_; }
  void boolean(bool) override { ++values_; }
  void i64(int64_t) override { ++values_; }
  void u64(uint64_t) override { ++values_; }
  void f64(double) override { ++values_; }
  void string(std::string_view v) override {
    ++values_;
    bytes_ += v.size();
  }
  // A list or map counts as one value for itself, and its items are counted on their own; ends add
  // nothing.
  void begin_seq(size_t) override { ++values_; }
  void end_seq() override {}
  void begin_map(size_t) override { ++values_; }
  // A key adds its bytes but no value: {"ab": 1} counts two values and two bytes.
  void key(std::string_view k) override { bytes_ += k.size(); }
  void end_map() override {}

  uint64_t values() const { return values_; }
  uint64_t bytes() const { return bytes_; }

  // Whether what was counted so far is within the limits.
  bool within_limits() const {
    // Both limits are inclusive: a count equal to its limit passes.
    return values_ <= kMaxCompiledValues && bytes_ <= kMaxCompiledBytes;
  }

 private:
  uint64_t values_ = 0;
  uint64_t bytes_ = 0;
};

std::string too_large() {
  return "compiled tasks exceed the limit of " + std::to_string(kMaxCompiledValues) +
         " values or " + std::to_string(kMaxCompiledBytes) + " bytes of text per compilation";
}

std::string too_many_tasks(uint64_t count) {
  return "map count " + std::to_string(count) + " exceeds the limit of " +
         std::to_string(kMaxMappedTasks) + " mapped tasks per compilation";
}

// The inline or remote vector function's expression of one kind, or null.
const Expression* vector_expression(const Function& f, Expression RemoteFunction::Vector::*remote,
                                    std::optional<Expression> InlineFunction::Vector::*in_place) {
  // Only a remote vector or an inline function at variant index 1 has these expressions; an unset
  // inline optional also gives null.
  if (f.is_remote()) {
    const auto& r = std::get<RemoteFunction>(f.value);
    if (!r.is_vector()) return nullptr;
    return &(std::get<RemoteFunction::Vector>(r.value).*remote);
  }
  const auto& i = std::get<InlineFunction>(f.value);
  if (i.value.index() != 1) return nullptr;
  const auto& e = std::get<InlineFunction::Vector>(i.value).*in_place;
  return e ? &*e : nullptr;
}

}  // namespace

const InputSchema& RemoteFunction::input_schema() const {
  return std::visit([](const auto& kind) -> const InputSchema& { return kind.input_schema; },
                    value);
}

std::vector<TaskExpression>& RemoteFunction::tasks() {
  return std::visit([](auto& kind) -> std::vector<TaskExpression>& { return kind.tasks; }, value);
}

std::vector<TaskExpression>& InlineFunction::tasks() {
  return std::visit([](auto& kind) -> std::vector<TaskExpression>& { return kind.tasks; }, value);
}

Compiled<CompiledTasks> Function::compile_tasks(
    const InputValue& input, const std::optional<expression::input_value::PlainSize>& plain) && {
  std::vector<TaskExpression> tasks = std::move(
      std::visit([](auto& f) -> std::vector<TaskExpression>& { return f.tasks(); }, value));
  // The size of a plain input, counted here when its reader did not.
  const std::optional<expression::input_value::PlainSize> input_size =
      plain ? plain : expression::input_value::plain_size(input);
  expression::context_cache::ContextCache cache(input_size);
  Params params(input);
  params.cache = &cache;
  CompiledTasks out;
  out.reserve(tasks.size());
  if (!tasks.empty()) {
    // The call's budget grows with what it compiles: its tasks, each of
    // which may copy the whole input, as far as the compiled tasks may hold
    // such copies.
    uint64_t input_values = 0;
    if (input_size) {
      input_values = input_size->values;
    } else {
      SizeSink written;
      record::Traits<InputValue>::write(input, written);
      input_values = written.values();
    }
    // The copies are capped so the grant grows with tasks or input, not their product: 3 tasks on
    // a 1,000-value input grant 3 × 100,000 + 3,000 × 300 = 1,200,000 units.
    const uint64_t copies = std::min<uint64_t>(tasks.size() * input_values, kMaxCompiledValues);
    expression::work_charges::grant_compilation(tasks.size(), copies);
  }
  // The mapped instances left for the whole compilation; every map draws from it.
  uint64_t budget = kMaxMappedTasks;
  SizeSink size;
  // Every task is counted as it is compiled, so that what one compilation
  // holds stays bounded whatever its expressions yield, and charged by its
  // size: no engine step counts the copies a task holds (its input copied
  // whole, say) or their writing to Python afterwards.
  auto count = [&](const Task& t) -> Compiled<base::Unit> {
    // The sink's counts are cumulative, so only this task's difference is charged. The budget is
    // checked before the size limits.
    const uint64_t values = size.values(), bytes = size.bytes();
    record::Traits<Task>::write(t, size);
    if (!expression::work_charges::charge_compiled(size.values() - values, size.bytes() - bytes)) {
      return base::err(ExpressionError::limit(base::CallBudget::exceeded_message()));
    }
    if (!size.within_limits()) return base::err(ExpressionError::limit(too_large()));
    return base::Unit{};
  };
  for (TaskExpression& e : tasks) {
    // Skip is taken out and cleared so the compiled task doesn't carry it. A true skip pushes an
    // empty task, which keeps one entry per task expression and is never counted.
    if (std::optional<Expression> skip = std::move(e.skip())) {
      e.skip().reset();
      auto skipped = ex::compile_one<bool>(*skip, params);
      if (!skipped.ok()) return base::err(std::move(skipped).error());
      if (skipped.value()) {
        out.emplace_back();
        continue;
      }
    }
    // Map is cleared before cloning so that no instance sees it.
    std::optional<Expression> map = std::move(e.map());
    e.map().reset();
    if (!map) {
      auto compiled = std::move(e).compile(params);
      if (!compiled.ok()) return base::err(std::move(compiled).error());
      QUORUM_CHECK(count(compiled.value()));
      out.push_back(CompiledTask{std::move(compiled).value()});
      continue;
    }
    auto mapped = ex::compile_one<uint64_t>(*map, params);
    if (!mapped.ok()) return base::err(std::move(mapped).error());
    const uint64_t n = mapped.value();
    // The count is checked against what remains before reserving, so the reserve never exceeds
    // kMaxMappedTasks; with 10 left, maps of 7 and then 4 fail on the second.
    if (n > budget) return base::err(ExpressionError::limit(too_many_tasks(n)));
    budget -= n;
    std::vector<Task> instances;
    instances.reserve(n);
    for (uint64_t i = 0; i < n; ++i) {
      // Each instance sees its own index, which is cleared before an error return so Params never
      // keeps a stale index.
      params.map = i;
      // Compiling consumes the expression, so each instance compiles a fresh clone.
      auto compiled = e.clone().compile(params);
      params.map.reset();
      if (!compiled.ok()) return base::err(std::move(compiled).error());
      QUORUM_CHECK(count(compiled.value()));
      instances.push_back(std::move(compiled).value());
    }
    // All instances of one expression form a single entry of `out`.
    out.push_back(CompiledTask{std::move(instances)});
  }
  return out;
}

Compiled<std::optional<std::vector<InputValue>>> Function::compile_input_split(
    const InputValue& input) && {
  const Expression* split = vector_expression(*this, &RemoteFunction::Vector::input_split,
                                              &InlineFunction::Vector::input_split);
  // A function without a split expression succeeds with no value rather than failing.
  if (!split) return std::optional<std::vector<InputValue>>();
  Params params(input);
  auto r = ex::compile_one<std::vector<InputValue>>(*split, params);
  if (!r.ok()) return base::err(std::move(r).error());
  return std::optional<std::vector<InputValue>>(std::move(r).value());
}

Compiled<std::optional<InputValue>> Function::compile_input_merge(const InputValue& input) && {
  const Expression* merge = vector_expression(*this, &RemoteFunction::Vector::input_merge,
                                              &InlineFunction::Vector::input_merge);
  if (!merge) return std::optional<InputValue>();
  Params params(input);
  auto r = ex::compile_one<InputValue>(*merge, params);
  if (!r.ok()) return base::err(std::move(r).error());
  return std::optional<InputValue>(std::move(r).value());
}

Compiled<std::optional<uint64_t>> Function::compile_output_length(const InputValue& input) && {
  // Only a remote vector function has an output length expression.
  if (!is_remote()) return std::optional<uint64_t>();
  const auto& remote = std::get<RemoteFunction>(value);
  if (!remote.is_vector()) return std::optional<uint64_t>();
  Params params(input);
  auto r = ex::compile_one<uint64_t>(std::get<RemoteFunction::Vector>(remote.value).output_length,
                                     params);
  if (!r.ok()) return base::err(std::move(r).error());
  return std::optional<uint64_t>(r.value());
}

// Inline functions have no input schema, so they give no verdict.
std::optional<bool> Function::validate_input(const InputValue& input) const {
  if (!is_remote()) return std::nullopt;
  return std::get<RemoteFunction>(value).input_schema().validate_input(input);
}

}  // namespace functions::function

/*
 * Compiles a remote function's tasks for one example input and checks both the compiled tasks and
 * each task's output expression, returning the first CV-coded failure.
 * compile_and_validate_one_input compiles the parent's output_length when the function is a
 * vector, compiles the tasks, and rejects the input if every task was skipped. For each present
 * entry it validates every task instance and then calls validate_output_expression. That function
 * derives the entry's output shape, runs the output expression on 100 random raw outputs, judges
 * each result against the parent, and requires every result to be distinct. A PassedTrials set
 * lets later "$special" entries reuse an earlier verdict.
 */
#include "src/functions/check/compile_and_validate.hpp"

#include <bit>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "lib/json/write.hpp"
#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/check/output_values.hpp"
#include "src/functions/expression/compile.hpp"

namespace functions::check::compile_and_validate {

using agent::completions::message::Message;
using decimal::Decimal;
using expression::input_value::InputValue;
using expression::params::Params;
using expression::params::TaskOutput;
using expression::params::TaskOutputOwned;
using function::Function;
using function::RemoteFunction;
using task::CompiledTask;
using task::Task;
using Kind = task::Task::Kind;

namespace {

// Trials per entry. An expression that ignores the raw result returns the same output on the
// second trial and fails CV11 there.
constexpr uint64_t kTrials = 100;

std::string num(uint64_t n) { return std::to_string(n); }

// Mapped instances get a second index; instance 0 still prints as "[i][0]" because only the
// optional's presence is tested.
std::string task_label(std::string_view label, uint64_t position,
                       std::optional<uint64_t> instance) {
  if (instance) {
    return format_message("Input {}, task [{}][{}]", {label, num(position), num(*instance)});
  }
  return format_message("Input {}, task [{}]", {label, num(position)});
}

// The input of a task that calls a function, or of a placeholder.
const InputValue* task_input(const Task& task) {
  // Any task alternative with an `input` member yields its address; every other alternative yields
  // null.
  return std::visit(
      [](const auto& t) -> const InputValue* {
        if constexpr (requires { t.input; }) {
          return &t.input;
        } else {
          return nullptr;
        }
      },
      task.value);
}

// A child function task: the child must exist (`missing` code) and accept
// the compiled input (`rejected` code).
CheckResult<> check_child_input(std::string_view label, const remote::RemotePath& path,
                                const InputValue& input, const Children* children,
                                std::string_view kind, std::string_view missing,
                                std::string_view rejected) {
  // Without a children map there is nothing to look the path up in, so both the existence check
  // and the schema check pass.
  if (!children) return passed();
  const std::string key = path.key();
  auto it = children->find(key);
  if (it == children->end()) {
    return fail("{}: {}: referenced {} '{}' not found in children", {missing, label, kind, key});
  }
  const auto& schema = it->second.input_schema();
  if (!schema.validate_input(input)) {
    return fail(
        "{}: {}: compiled input does not match child function's input_schema ({})\n\nInput: "
        "{}\n\nSchema: {}",
        {rejected, label, key, input.to_json(), record::to_json(schema)});
  }
  return passed();
}

// A placeholder task: its compiled input must satisfy its own schema.
CheckResult<> check_placeholder_input(std::string_view label,
                                      const expression::input_schema::InputSchema& schema,
                                      const InputValue& input, std::string_view code) {
  // A placeholder has no child to look up; its own input_schema is the only contract its compiled
  // input must meet.
  if (schema.validate_input(input)) return passed();
  return fail(
      "{}: {}: compiled input does not match placeholder's input_schema\n\nInput: {}\n\nSchema: "
      "{}",
      {code, label, input.to_json(), record::to_json(schema)});
}

// Reports whether the compiled content is a plain string. An assistant message with no content
// counts as not plain, so it passes the CV37-CV41 check.
bool is_plain_text(const Message& message) {
  namespace m = agent::completions::message;
  switch (message.role()) {
    case Message::Role::kDeveloper:
      return std::get<m::developer_message::DeveloperMessage>(message.value).content.is_text();
    case Message::Role::kSystem:
      return std::get<m::system_message::SystemMessage>(message.value).content.is_text();
    case Message::Role::kUser:
      return std::get<m::user_message::UserMessage>(message.value).content.is_text();
    case Message::Role::kAssistant: {
      const auto& content = std::get<m::assistant_message::AssistantMessage>(message.value).content;
      return content && content->is_text();
    }
    case Message::Role::kTool:
      return std::get<m::tool_message::ToolMessage>(message.value).content.is_text();
  }
  // Reached only for a role value outside the five enumerated ones.
  return false;
}

// ORDER Message roles: developer, system, user, assistant, tool.
constexpr const char* kPlainContent[] = {
    "CV37: {}, message [{}] (developer): compiled content must be an array of content parts, not "
    "a plain string",
    "CV38: {}, message [{}] (system): compiled content must be an array of content parts, not a "
    "plain string",
    "CV39: {}, message [{}] (user): compiled content must be an array of content parts, not a "
    "plain string",
    "CV40: {}, message [{}] (assistant): compiled content must be an array of content parts, not "
    "a plain string",
    "CV41: {}, message [{}] (tool): compiled content must be an array of content parts, not a "
    "plain string",
};

// Checks run in this order, and the first failure is returned: at least one message, no
// plain-string message content, at least two responses, and no plain-string response.
CheckResult<> check_vector_completion(std::string_view label, const task::VectorCompletionTask& t) {
  if (t.messages.empty())
    return fail("CV27: {}: compiled task must have at least 1 message", {label});
  for (size_t k = 0; k < t.messages.size(); ++k) {
    if (is_plain_text(t.messages[k])) {
      // The role's numeric value indexes kPlainContent. The enum must therefore run from 0 to 4 in
      // the order the table lists, or a message would be reported under the wrong code.
      return fail(kPlainContent[static_cast<size_t>(t.messages[k].role())], {label, num(k)});
    }
  }
  if (t.responses.size() < 2) {
    return fail(
        "CV28: {}: compiled task must have at least 2 responses, found {}. Try setting "
        "`minItems` to 2 on the `input_schema`.",
        {label, num(t.responses.size())});
  }
  for (size_t r = 0; r < t.responses.size(); ++r) {
    if (t.responses[r].is_text()) {
      return fail(
          "CV29: {}, response [{}]: compiled response must be an array of content parts, not a "
          "plain string",
          {label, num(r)});
    }
  }
  return passed();
}

// The output length of a placeholder vector task: its own expression on its
// own compiled input.
expression::error::Result<uint64_t> placeholder_length(
    const task::PlaceholderVectorFunctionTask& t) {
  // The placeholder's output_length sees only the placeholder's own compiled input, not the
  // parent's input.
  const Params params(t.input);
  return expression::expression::compile_one<uint64_t>(t.output_length, params);
}

// In a mapped task, a scalar-like first instance makes the shape a count of scalars. The other
// instances' kinds are not compared.
bool scalar_like(Kind k) {
  return k == Kind::kScalarFunction || k == Kind::kPlaceholderScalarFunction;
}

// One instance's vector length in a mapped task whose first instance has
// kind `first`; absent when unknown.
CheckResult<std::optional<uint64_t>> instance_length(std::string_view label, const Task& t,
                                                     Kind first, const Children* children) {
  // Every instance must share the first instance's kind, and a mismatch fails with a code that
  // depends on that first kind (CV20, CV21 or CV23). A vector completion's length is its response
  // count. A vector function's length may come back empty when there are no children. Any other
  // first kind also yields an empty length.
  switch (first) {
    case Kind::kVectorCompletion:
      if (t.kind() != first) return fail("CV20: {}: mixed task types in mapped task", {label});
      return std::optional<uint64_t>(
          std::get<task::VectorCompletionTask>(t.value).responses.size());
    case Kind::kVectorFunction: {
      if (t.kind() != first) return fail("CV21: {}: mixed task types in mapped task", {label});
      const auto& vt = std::get<task::VectorFunctionTask>(t.value);
      return resolve_vector_function_output_length(vt.path, vt.input, children, label);
    }
    case Kind::kPlaceholderVectorFunction: {
      if (t.kind() != first) return fail("CV23: {}: mixed task types in mapped task", {label});
      auto n = placeholder_length(std::get<task::PlaceholderVectorFunctionTask>(t.value));
      if (!n.ok()) {
        return fail("CV22: {}: placeholder vector output_length compilation failed: {}",
                    {label, n.error().display()});
      }
      return std::optional<uint64_t>(n.value());
    }
    default:
      break;
  }
  return std::optional<uint64_t>();
}

// Maps an entry to the shape of its raw result. A single task gives a scalar or one vector length.
// A mapped task gives a scalar count, or per-instance lengths; for example, three completions with
// 2, 3 and 2 responses give kVectors {2, 3, 2}. An empty shape means some vector length is
// unknown.
CheckResult<std::optional<OutputShape>> output_shape(std::string_view label,
                                                     const CompiledTask& entry,
                                                     const Children* children) {
  using Shape = std::optional<OutputShape>;
  if (entry.is_one()) {
    const Task& t = std::get<Task>(entry.value);
    switch (t.kind()) {
      case Kind::kScalarFunction:
      case Kind::kPlaceholderScalarFunction:
        return Shape(OutputShape{OutputShape::Kind::kScalar, {}});
      case Kind::kVectorFunction: {
        const auto& vt = std::get<task::VectorFunctionTask>(t.value);
        QUORUM_TRY(const auto n,
                   resolve_vector_function_output_length(vt.path, vt.input, children, label));
        if (!n) return Shape();
        return Shape(OutputShape{OutputShape::Kind::kVector, {*n}});
      }
      case Kind::kPlaceholderVectorFunction: {
        auto n = placeholder_length(std::get<task::PlaceholderVectorFunctionTask>(t.value));
        if (!n.ok()) {
          return fail("CV18: {}: placeholder vector function output_length compilation failed: {}",
                      {label, n.error().display()});
        }
        return Shape(OutputShape{OutputShape::Kind::kVector, {n.value()}});
      }
      case Kind::kVectorCompletion:
        return Shape(OutputShape{OutputShape::Kind::kVector,
                                 {std::get<task::VectorCompletionTask>(t.value).responses.size()}});
    }
    // Reached only for a kind outside the enumerated ones; the shape is left unknown.
    return Shape();
  }
  const auto& instances = std::get<std::vector<Task>>(entry.value);
  // compile_and_validate_one_input skips empty mapped entries before calling
  // validate_output_expression, so it never hits this failure itself.
  if (instances.empty()) return fail("CV19: {}: mapped task has no instances", {label});
  const Kind first = instances.front().kind();
  if (scalar_like(first))
    return Shape(OutputShape{OutputShape::Kind::kScalars, {instances.size()}});
  OutputShape shape{OutputShape::Kind::kVectors, {}};
  shape.lengths.reserve(instances.size());
  for (const Task& t : instances) {
    QUORUM_TRY(const auto n, instance_length(label, t, first, children));
    // One unknown instance length leaves the whole shape unknown, rather than yielding a partial
    // list.
    if (!n) return Shape();
    shape.lengths.push_back(*n);
  }
  return Shape(std::move(shape));
}

// For a fraction u the scalar is 0.01 + 0.98u; for example, u = 0.5 gives 0.5.
Decimal random_scalar(rng::ThreadRng& g) {
  return decimal_of(0.01 + 0.98 * example_inputs::unit_fraction(g), decimal_constant("0.5"));
}

// Vector and Scalars shapes read lengths[0], and Vectors reads every length. output_shape fills
// lengths for each of these kinds, so the index is present.
TaskOutputOwned random_raw(const OutputShape& shape, rng::ThreadRng& g) {
  switch (shape.kind) {
    case OutputShape::Kind::kScalar:
      return {random_scalar(g)};
    case OutputShape::Kind::kVector:
      return {random_scores(shape.lengths[0], g)};
    case OutputShape::Kind::kScalars: {
      decimal_readers::DecimalVec v;
      v.reserve(shape.lengths[0]);
      for (uint64_t k = 0; k < shape.lengths[0]; ++k) v.push_back(random_scalar(g));
      return {std::move(v)};
    }
    case OutputShape::Kind::kVectors: {
      decimal_readers::DecimalVecVec vs;
      vs.reserve(shape.lengths.size());
      for (uint64_t n : shape.lengths) vs.push_back(random_scores(n, g));
      return {std::move(vs)};
    }
  }
  return {};
}

// Whether `output` is a fit final output for the parent.
CheckResult<> judge(std::string_view label, const TaskOutputOwned& output,
                    std::optional<uint64_t> parent_length) {
  switch (output.kind()) {
    case TaskOutputOwned::kScalar: {
      const Decimal& s = std::get<Decimal>(output.value);
      if (parent_length) {
        return fail(
            "CV16: {}: output expression produced scalar {} but parent is a vector function "
            "(expected a vector)",
            {label, s.to_string()});
      }
      static const Decimal kLeast = decimal_constant("-0.01");
      static const Decimal kGreatest = decimal_constant("1.01");
      if (s < kLeast || s > kGreatest) {
        return fail(
            "CV12: {}: output expression produced scalar {} which is outside the valid range "
            "[-0.01, 1.01]",
            {label, s.to_string()});
      }
      return passed();
    }
    case TaskOutputOwned::kVector: {
      const auto& v = std::get<decimal_readers::DecimalVec>(output.value);
      if (!parent_length) {
        return fail(
            "CV13: {}: output expression produced a vector of length {} but parent is a scalar "
            "function (expected a scalar value)",
            {label, num(v.size())});
      }
      if (v.size() != *parent_length) {
        return fail(
            "CV14: {}: output expression produced a vector of length {} but parent function's "
            "output_length is {}",
            {label, num(v.size()), num(*parent_length)});
      }
      Decimal sum;
      bool in_range = true;
      for (const Decimal& d : v) {
        // Each add can fail. The first failure stops the sum, and the message then shows
        // kBeyondRange instead of a number.
        auto next = sum.add(d);
        if (!next.ok()) {
          in_range = false;
          break;
        }
        sum = next.value();
      }
      static const Decimal kLeastSum = decimal_constant("0.99");
      static const Decimal kGreatestSum = decimal_constant("1.01");
      if (!in_range || sum < kLeastSum || sum > kGreatestSum) {
        return fail(
            "CV15: {}: output expression produced a vector summing to {} which is outside the "
            "valid range [0.99, 1.01]",
            {label, in_range ? sum.to_string() : std::string(kBeyondRange)});
      }
      return passed();
    }
    case TaskOutputOwned::kVectors:
      return fail(
          "CV17: {}: output expression produced Vectors({} sub-vectors) which is not valid as a "
          "final function output",
          {label, num(std::get<decimal_readers::DecimalVecVec>(output.value).size())});
    case TaskOutputOwned::kErr:
      return fail("CV17: {}: output expression produced an error: {}",
                  {label, json::to_compact(
                              std::get<expression::params::TaskOutputError>(output.value).error)});
  }
  return passed();
}

// The identity of an output as its compact JSON text shows it, without
// making the text: decimals are written as floats, whose texts are equal
// exactly when their bits are (every non-finite float is "null"), and an
// integer's text is the same whichever width holds it. Each item starts with
// its own tag, so the encoding is prefix-free and keys are equal exactly when
// the texts are.
class OutputKey final : public record::Sink {
 public:
  // The sink appends to the caller's string rather than owning one, so the string must outlive the
  // sink.
  explicit OutputKey(std::string& out) : out_(out) {}
  void null() override { out_.push_back('n'); }
  void boolean(bool b) override { out_.push_back(b ? 't' : 'f'); }
  void i64(int64_t v) override { word('i', static_cast<uint64_t>(v)); }
  // Values up to INT64_MAX take the same 'i' tag as i64. For example, u64(5) and i64(5) give
  // identical bytes, as their JSON texts do. Larger values take 'u' and cannot collide with a
  // negative i64, whose bits are the same but whose tag differs.
  void u64(uint64_t v) override { word(v <= INT64_MAX ? 'i' : 'u', v); }
  void f64(double v) override {
    if (!std::isfinite(v)) return null();
    word('d', std::bit_cast<uint64_t>(v));
  }
  void string(std::string_view v) override { text('s', v); }
  void begin_seq(size_t) override { out_.push_back('['); }
  void end_seq() override { out_.push_back(']'); }
  void begin_map(size_t) override { out_.push_back('{'); }
  void key(std::string_view k) override { text('k', k); }
  void end_map() override { out_.push_back('}'); }

 private:
  void word(char tag, uint64_t v) {
    out_.push_back(tag);
    // The raw bytes in native order are enough here, because keys are only compared with one
    // another inside one process.
    out_.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  void text(char tag, std::string_view v) {
    // The length prefix makes each string self-delimiting: "ab" followed by "c" encodes
    // differently from "a" followed by "bc".
    word(tag, v.size());
    out_.append(v);
  }
  std::string& out_;
};

// The verdict of an entry's output trials depends on nothing but the
// expression, the entry's shape and the parent's length when the expression
// is a "$special" (it reads only the raw result); the key of such an entry.
using SharedTrialKey = decltype(PassedTrials::keys)::value_type;

// Only a "$special" output expression yields a key. The key combines the special's value, the
// shape kind, the lengths and the parent length, so two such entries share a verdict only when all
// four match.
std::optional<SharedTrialKey> shared_trial_key(const Task& task, const OutputShape& shape,
                                               std::optional<uint64_t> parent_length) {
  const auto& output = task.output();
  if (output.kind() != expression::expression::Expression::kSpecial) return std::nullopt;
  return SharedTrialKey{static_cast<uint8_t>(std::get<expression::special::Special>(output.value)),
                        static_cast<uint8_t>(shape.kind), shape.lengths, parent_length};
}

}  // namespace

// Each raw weight is 0.01 + 0.99u, and the weights are divided by their total so the scores sum to
// about 1. For example, raw weights 0.5 and 1.0 become 1/3 and 2/3. With n = 0 the result is empty
// and no division happens.
std::vector<Decimal> random_scores(uint64_t n, rng::ThreadRng& g) {
  std::vector<double> raw(n);
  double sum = 0.0;
  for (double& x : raw) {
    x = 0.01 + 0.99 * example_inputs::unit_fraction(g);
    sum += x;
  }
  std::vector<Decimal> out;
  out.reserve(n);
  for (double x : raw) out.push_back(decimal_of(x / sum));
  return out;
}

// A missing children map gives an unknown length, not a failure. Otherwise the child must exist
// (CV24) and be a vector (CV25). Its output_length is then compiled against the task's compiled
// input, not the parent's input, with CV26 on failure.
CheckResult<std::optional<uint64_t>> resolve_vector_function_output_length(
    const remote::RemotePath& path, const InputValue& input, const Children* children,
    std::string_view task_label) {
  if (!children) return std::optional<uint64_t>();
  const std::string key = path.key();
  auto it = children->find(key);
  if (it == children->end()) {
    return fail("CV24: {}: referenced vector.function '{}' not found in children",
                {task_label, key});
  }
  if (!it->second.is_vector()) {
    return fail("CV25: {}: child function '{}' is not a vector function", {task_label, key});
  }
  const Params params(input);
  auto n = expression::expression::compile_one<uint64_t>(
      std::get<RemoteFunction::Vector>(it->second.value).output_length, params);
  if (!n.ok()) {
    return fail("CV26: {}: child function '{}' output_length compilation failed: {}",
                {task_label, key, n.error().display()});
  }
  return std::optional<uint64_t>(n.value());
}

CheckResult<> validate_output_expression(std::string_view label, uint64_t position,
                                         const InputValue& input, const CompiledTask& entry,
                                         std::optional<uint64_t> parent_length,
                                         const Children* children, PassedTrials& shared) {
  // The label carries no instance index, even for a mapped entry, because the whole entry is
  // judged at once.
  const std::string tl = task_label(label, position, std::nullopt);
  QUORUM_TRY(const auto shape, output_shape(tl, entry, children));
  // Without a known shape no raw result can be generated, so the entry passes without trials.
  if (!shape) return passed();
  // Every length is checked before any raw result of that size is generated.
  for (uint64_t n : shape->lengths) QUORUM_CHECK(check_raw_length(tl, n));
  // A mapped entry's output expression is taken from its first instance.
  const Task& task = entry.is_one() ? std::get<Task>(entry.value)
                                    : std::get<std::vector<Task>>(entry.value).front();
  std::optional<SharedTrialKey> key = shared_trial_key(task, *shape, parent_length);
  // An identical "$special" entry has already passed all its trials for this input, so the trials
  // are not repeated.
  if (key && shared.keys.count(*key) != 0) return passed();
  // Raw results come from the thread's generator, so the trial values differ between runs.
  rng::ThreadRng& g = rng::thread_rng();
  std::unordered_set<std::string> seen;
  std::string output_key;
  for (uint64_t t = 0; t < kTrials; ++t) {
    TaskOutputOwned raw = random_raw(*shape, g);
    // Each raw decimal is drawn as a float and converted (five operations);
    // each output decimal is summed or compared and written as text (two);
    // each trial sets up its evaluation and records its output's text.
    QUORUM_CHECK(charge_trial(expression::params::decimal_count(raw), 7, 6));
    auto output = task.compile_output(input, TaskOutput(std::move(raw)));
    if (!output.ok()) {
      return fail("CV10: {}: output expression evaluation failed (trial {}): {}",
                  {tl, num(t), output.error().display()});
    }
    QUORUM_CHECK(judge(tl, output.value(), parent_length));
    // The buffer is reused across trials and must be cleared before each key is written.
    output_key.clear();
    OutputKey sink(output_key);
    record::Traits<TaskOutputOwned>::write(output.value(), sink);
    // A repeated key means two trials gave the same JSON text. The reported count is t + 1; for
    // example, equal results in trials 0 and 1 report 2.
    if (!seen.insert(output_key).second) {
      return fail(
          "CV11: {}: output expression produced duplicate results across {} randomized trials "
          "\u2014 the expression must derive its output from the raw task result, not return a "
          "fixed value",
          {tl, num(t + 1)});
    }
  }
  // The key is recorded only after every trial passed, so a failing entry never lets a later one
  // skip its trials.
  if (key) shared.keys.insert(std::move(*key));
  return passed();
}

// Dispatches on task kind. Child function tasks use codes CV06/CV07 (scalar) and CV08/CV09
// (vector), placeholders use CV04/CV05, and a vector completion gets its own message and response
// checks.
CheckResult<> validate_compiled_task(std::string_view label, uint64_t position,
                                     std::optional<uint64_t> instance, const Task& task,
                                     const Children* children) {
  const std::string tl = task_label(label, position, instance);
  switch (task.kind()) {
    case Kind::kScalarFunction: {
      const auto& t = std::get<task::ScalarFunctionTask>(task.value);
      return check_child_input(tl, t.path, t.input, children, "scalar.function", "CV06", "CV07");
    }
    case Kind::kVectorFunction: {
      const auto& t = std::get<task::VectorFunctionTask>(task.value);
      return check_child_input(tl, t.path, t.input, children, "vector.function", "CV08", "CV09");
    }
    case Kind::kVectorCompletion:
      return check_vector_completion(tl, std::get<task::VectorCompletionTask>(task.value));
    case Kind::kPlaceholderScalarFunction: {
      const auto& t = std::get<task::PlaceholderScalarFunctionTask>(task.value);
      return check_placeholder_input(tl, t.input_schema, t.input, "CV04");
    }
    case Kind::kPlaceholderVectorFunction: {
      const auto& t = std::get<task::PlaceholderVectorFunctionTask>(task.value);
      return check_placeholder_input(tl, t.input_schema, t.input, "CV05");
    }
  }
  return passed();
}

std::string extract_task_input(const Task& task) {
  const InputValue* input = task_input(task);
  // Tasks without an input member yield an empty string rather than JSON.
  return input ? input->to_json() : std::string();
}

CheckResult<function::CompiledTasks> compile_and_validate_one_input(std::string_view label,
                                                                    const RemoteFunction& function,
                                                                    const InputValue& input,
                                                                    const Children* children) {
  // This stays empty for a scalar parent. judge reads that as "expects a scalar".
  std::optional<uint64_t> parent_length;
  if (function.is_vector()) {
    const Params params(input);
    auto n = expression::expression::compile_one<uint64_t>(
        std::get<RemoteFunction::Vector>(function.value).output_length, params);
    if (!n.ok()) {
      return fail("CV02: Input {}: output_length compilation failed: {}",
                  {label, n.error().display()});
    }
    parent_length = n.value();
  }
  // The tasks are compiled from a clone, so the caller's function is left untouched.
  auto compiled = Function{function.clone()}.compile_tasks(input);
  if (!compiled.ok()) {
    return fail("CV03: Input {}: task compilation failed: {}\n\nInput: {}",
                {label, compiled.error().display(), input.to_json()});
  }
  function::CompiledTasks tasks = std::move(compiled).value();
  // The set of shared verdicts is scoped to this one input.
  PassedTrials shared;
  // An empty task list also fails here, because none_of over no entries is true.
  if (std::none_of(tasks.begin(), tasks.end(), [](const auto& e) { return e.has_value(); })) {
    return fail(
        "CV42: Input {}: all tasks were skipped \u2014 at least one task must run for every valid "
        "input",
        {label});
  }
  // Each entry's instances are validated before its output expression, and the first failure
  // across all entries ends the check.
  for (size_t i = 0; i < tasks.size(); ++i) {
    if (!tasks[i]) continue;
    const CompiledTask& entry = *tasks[i];
    if (entry.is_one()) {
      QUORUM_CHECK(
          validate_compiled_task(label, i, std::nullopt, std::get<Task>(entry.value), children));
    } else {
      const auto& instances = std::get<std::vector<Task>>(entry.value);
      // An empty mapped entry is skipped entirely, including its output expression check.
      if (instances.empty()) continue;
      for (size_t j = 0; j < instances.size(); ++j) {
        QUORUM_CHECK(validate_compiled_task(label, i, j, instances[j], children));
      }
    }
    QUORUM_CHECK(
        validate_output_expression(label, i, input, entry, parent_length, children, shared));
  }
  // The compiled tasks are returned only when every entry has passed.
  return tasks;
}

}  // namespace functions::check::compile_and_validate

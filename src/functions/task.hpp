// Task expressions (the tasks of a function before an input is known) and
// compiled tasks (the same tasks with their input, messages and responses
// evaluated against one input).
//
// TaskExpression: a union tagged by "type" over five kinds, in this order
// (ORDER TaskKind): "scalar.function", "vector.function", "vector.completion",
// "placeholder.scalar.function", "placeholder.vector.function". The two
// function-calling kinds hold a stored-function locator flattened: its
// "remote" tag and fields stand beside the task's own keys, are read last
// from the keys no field claimed (so a missing "input", then "output", is
// reported before the locator's own failures) and are written first after
// "type". Those two kinds accept only a map; the three others may also be
// given as a list [tag, field...] in declared order. `skip` and `map` are
// optional (null is absent, left out when written); `output` and a
// placeholder vector task's `output_length`, `input_split` and `input_merge`
// are bare expressions that compilation passes through unevaluated.
//
// Task: the compiled form, tagged by "type" with the same tags; every field
// is always written and there is no `skip` or `map`. Written only.
//
// CompiledTask: one task, or the list of a mapped task's instances (written
// as the task's dict or as a list of them).
//
// Compilation (TaskExpression::compile) consumes the task expression: each
// instance of a mapped task is compiled from its own copy. It never looks at
// `skip` or `map`; Function::compile_tasks deals with those.
//
// Plain values owned by their container; copies are deep.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/message.hpp"
#include "src/agent/completions/message/message_expression.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/input_value_expression.hpp"
#include "src/functions/expression/params.hpp"
#include "src/remote/remote_path.hpp"

namespace functions::task {

using expression::error::ExpressionError;
using expression::expression::Expression;
using expression::expression::WithExpression;
using expression::input_schema::InputSchema;
using expression::input_value::InputValue;
using expression::input_value::InputValueExpression;
using expression::params::Params;

using InputSlot = WithExpression<InputValueExpression>;
using MessageSlot = WithExpression<agent::completions::message::MessageExpression>;
using MessagesSlot = WithExpression<std::vector<MessageSlot>>;
using ResponseSlot =
    WithExpression<agent::completions::message::rich_content::RichContentExpression>;
using ResponsesSlot = WithExpression<std::vector<ResponseSlot>>;

template <class T>
using Compiled = expression::error::Result<T>;

// ---------------------------------------------------------------------------
// Task expressions.

// The fields shared by the scalar-function and vector-function kinds; each
// kind is its own type so that its texts name it.
template <class Self>
struct FunctionTaskExpressionBase {
  remote::RemotePath path;
  std::optional<Expression> skip;
  std::optional<Expression> map;
  InputSlot input;
  Expression output;

  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&FunctionTaskExpressionBase::path>("path").flatten(),
                     record::field<&FunctionTaskExpressionBase::skip>("skip"),
                     record::field<&FunctionTaskExpressionBase::map>("map"),
                     record::field<&FunctionTaskExpressionBase::input>("input"),
                     record::field<&FunctionTaskExpressionBase::output>("output"));
  friend bool operator==(const FunctionTaskExpressionBase&,
                         const FunctionTaskExpressionBase&) = default;
};

struct ScalarFunctionTaskExpression : FunctionTaskExpressionBase<ScalarFunctionTaskExpression> {
  static constexpr std::string_view record_name = "ScalarFunctionTaskExpression";
};

struct VectorFunctionTaskExpression : FunctionTaskExpressionBase<VectorFunctionTaskExpression> {
  static constexpr std::string_view record_name = "VectorFunctionTaskExpression";
};

struct VectorCompletionTaskExpression {
  std::optional<Expression> skip;
  std::optional<Expression> map;
  MessagesSlot messages;
  ResponsesSlot responses;
  Expression output;

  static constexpr std::string_view record_name = "VectorCompletionTaskExpression";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&VectorCompletionTaskExpression::skip>("skip"),
                     record::field<&VectorCompletionTaskExpression::map>("map"),
                     record::field<&VectorCompletionTaskExpression::messages>("messages"),
                     record::field<&VectorCompletionTaskExpression::responses>("responses"),
                     record::field<&VectorCompletionTaskExpression::output>("output"));
  friend bool operator==(const VectorCompletionTaskExpression&,
                         const VectorCompletionTaskExpression&) = default;
};

struct PlaceholderScalarFunctionTaskExpression {
  InputSchema input_schema;
  std::optional<Expression> skip;
  std::optional<Expression> map;
  InputSlot input;
  Expression output;

  static constexpr std::string_view record_name = "PlaceholderScalarFunctionTaskExpression";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(
      record::field<&PlaceholderScalarFunctionTaskExpression::input_schema>("input_schema"),
      record::field<&PlaceholderScalarFunctionTaskExpression::skip>("skip"),
      record::field<&PlaceholderScalarFunctionTaskExpression::map>("map"),
      record::field<&PlaceholderScalarFunctionTaskExpression::input>("input"),
      record::field<&PlaceholderScalarFunctionTaskExpression::output>("output"));
  friend bool operator==(const PlaceholderScalarFunctionTaskExpression&,
                         const PlaceholderScalarFunctionTaskExpression&) = default;
};

struct PlaceholderVectorFunctionTaskExpression {
  InputSchema input_schema;
  Expression output_length;
  Expression input_split;
  Expression input_merge;
  std::optional<Expression> skip;
  std::optional<Expression> map;
  InputSlot input;
  Expression output;

  static constexpr std::string_view record_name = "PlaceholderVectorFunctionTaskExpression";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(
      record::field<&PlaceholderVectorFunctionTaskExpression::input_schema>("input_schema"),
      record::field<&PlaceholderVectorFunctionTaskExpression::output_length>("output_length"),
      record::field<&PlaceholderVectorFunctionTaskExpression::input_split>("input_split"),
      record::field<&PlaceholderVectorFunctionTaskExpression::input_merge>("input_merge"),
      record::field<&PlaceholderVectorFunctionTaskExpression::skip>("skip"),
      record::field<&PlaceholderVectorFunctionTaskExpression::map>("map"),
      record::field<&PlaceholderVectorFunctionTaskExpression::input>("input"),
      record::field<&PlaceholderVectorFunctionTaskExpression::output>("output"));
  friend bool operator==(const PlaceholderVectorFunctionTaskExpression&,
                         const PlaceholderVectorFunctionTaskExpression&) = default;
};

struct Task;

struct TaskExpression {
  // ORDER TaskKind
  enum class Kind : uint8_t {
    kScalarFunction,
    kVectorFunction,
    kVectorCompletion,
    kPlaceholderScalarFunction,
    kPlaceholderVectorFunction,
  };

  std::variant<ScalarFunctionTaskExpression, VectorFunctionTaskExpression,
               VectorCompletionTaskExpression, PlaceholderScalarFunctionTaskExpression,
               PlaceholderVectorFunctionTaskExpression>
      value;
  // Tags are matched as text or bytes; a position number is no tag here.
  static constexpr auto union_form = record::tagged(
      "type", "TaskExpression", "scalar.function", "vector.function", "vector.completion",
      "placeholder.scalar.function", "placeholder.vector.function");

  static constexpr bool random_guard = true;

  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The kind's optional skip and map expressions.
  std::optional<Expression>& skip();
  std::optional<Expression>& map();

  // A deep copy (task expressions are plain trees; this names the intent).
  TaskExpression clone() const { return *this; }

  // Compiles into the task of the same kind against `params`, consuming the
  // expression; the first failure is returned unchanged.
  Compiled<Task> compile(const Params& params) &&;

  friend bool operator==(const TaskExpression&, const TaskExpression&) = default;
};

// ---------------------------------------------------------------------------
// Compiled tasks.

template <class Self>
struct FunctionTaskBase {
  remote::RemotePath path;
  InputValue input;
  Expression output;

  static constexpr auto fields =
      record::fields(record::field<&FunctionTaskBase::path>("path").flatten(),
                     record::field<&FunctionTaskBase::input>("input"),
                     record::field<&FunctionTaskBase::output>("output"));
  friend bool operator==(const FunctionTaskBase&, const FunctionTaskBase&) = default;
};

struct ScalarFunctionTask : FunctionTaskBase<ScalarFunctionTask> {
  static constexpr std::string_view record_name = "ScalarFunctionTask";
};

struct VectorFunctionTask : FunctionTaskBase<VectorFunctionTask> {
  static constexpr std::string_view record_name = "VectorFunctionTask";
};

struct VectorCompletionTask {
  std::vector<agent::completions::message::Message> messages;
  std::vector<agent::completions::message::rich_content::RichContent> responses;
  Expression output;

  static constexpr std::string_view record_name = "VectorCompletionTask";
  static constexpr auto fields =
      record::fields(record::field<&VectorCompletionTask::messages>("messages"),
                     record::field<&VectorCompletionTask::responses>("responses"),
                     record::field<&VectorCompletionTask::output>("output"));
  friend bool operator==(const VectorCompletionTask&, const VectorCompletionTask&) = default;
};

struct PlaceholderScalarFunctionTask {
  InputSchema input_schema;
  InputValue input;
  Expression output;

  static constexpr std::string_view record_name = "PlaceholderScalarFunctionTask";
  static constexpr auto fields =
      record::fields(record::field<&PlaceholderScalarFunctionTask::input_schema>("input_schema"),
                     record::field<&PlaceholderScalarFunctionTask::input>("input"),
                     record::field<&PlaceholderScalarFunctionTask::output>("output"));
  friend bool operator==(const PlaceholderScalarFunctionTask&,
                         const PlaceholderScalarFunctionTask&) = default;
};

struct PlaceholderVectorFunctionTask {
  InputSchema input_schema;
  Expression output_length;
  Expression input_split;
  Expression input_merge;
  InputValue input;
  Expression output;

  static constexpr std::string_view record_name = "PlaceholderVectorFunctionTask";
  static constexpr auto fields =
      record::fields(record::field<&PlaceholderVectorFunctionTask::input_schema>("input_schema"),
                     record::field<&PlaceholderVectorFunctionTask::output_length>("output_length"),
                     record::field<&PlaceholderVectorFunctionTask::input_split>("input_split"),
                     record::field<&PlaceholderVectorFunctionTask::input_merge>("input_merge"),
                     record::field<&PlaceholderVectorFunctionTask::input>("input"),
                     record::field<&PlaceholderVectorFunctionTask::output>("output"));
  friend bool operator==(const PlaceholderVectorFunctionTask&,
                         const PlaceholderVectorFunctionTask&) = default;
};

struct Task {
  using Kind = TaskExpression::Kind;  // ORDER TaskKind

  std::variant<ScalarFunctionTask, VectorFunctionTask, VectorCompletionTask,
               PlaceholderScalarFunctionTask, PlaceholderVectorFunctionTask>
      value;
  static constexpr auto union_form =
      record::tagged("type", "Task", "scalar.function", "vector.function", "vector.completion",
                     "placeholder.scalar.function", "placeholder.vector.function");

  Kind kind() const { return static_cast<Kind>(value.index()); }
  const Expression& output() const;

  // Evaluates the task's output expression against a context holding `input`
  // and `output` (every other name absent), reading the result as a task
  // output; the error unchanged.
  Compiled<expression::params::TaskOutputOwned> compile_output(
      const InputValue& input, expression::params::TaskOutput output) const;

  friend bool operator==(const Task&, const Task&) = default;
};

// One task expression's compiled entry: one task, or a mapped task's
// instances in order of their index (empty for a count of zero).
struct CompiledTask {
  std::variant<Task, std::vector<Task>> value;
  static constexpr auto union_form = record::untagged<2>("CompiledTask");
  bool is_one() const { return value.index() == 0; }
  friend bool operator==(const CompiledTask&, const CompiledTask&) = default;
};

}  // namespace functions::task

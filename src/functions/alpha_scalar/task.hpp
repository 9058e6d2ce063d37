// The tasks of alpha scalar functions: leaf tasks (vector completions whose
// prompt is one expression and whose responses are fixed content) and branch
// tasks (calls of a stored scalar function, or of a placeholder known by its
// input schema and invention parameters).
//
// LeafTaskExpression: tagged by "type" with the one tag "vector.completion":
//   VectorCompletionTaskExpression {skip?, messages, responses}
// BranchTaskExpression: tagged by "type", in this order:
//   "alpha.scalar.function": ScalarFunctionTaskExpression
//       {the stored function's locator, flattened; skip?; input}
//   "placeholder.alpha.scalar.function": PlaceholderScalarFunctionTaskExpression
//       {the invention parameters, flattened; input_schema; skip?; input}
// Inside buffered content a tag may also be the variant's position number.
// Alpha tasks have no `map` and no `output`: such keys are passed over like
// any unknown key. The records with a flattened member accept only a map; the
// leaf record also reads from a list of its three values.
//
// The function-task and placeholder-task shapes are shared with the vector
// kind's tasks (alpha_vector/task.hpp), each kind having its own types.
//
// transpile() gives the ordinary task expression the record stands for:
// vector completions score by the weighted sum of their votes; function and
// placeholder tasks pass their output through.
#pragma once

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/inventions/state/params.hpp"
#include "src/functions/task.hpp"
#include "src/remote/remote_path.hpp"

namespace functions::alpha_scalar::task {

using expression::expression::Expression;
using expression::input_schema::ObjectInputSchema;

// A call of a stored function whose input is one expression.
template <class Self>
struct FunctionTaskExpressionBase {
  remote::RemotePath path;
  std::optional<Expression> skip;
  Expression input;

  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&FunctionTaskExpressionBase::path>("path").flatten(),
                     record::field<&FunctionTaskExpressionBase::skip>("skip"),
                     record::field<&FunctionTaskExpressionBase::input>("input"));
};

// A call of a function not defined yet, known by its input schema.
template <class Self, class Schema, class Input>
struct PlaceholderTaskExpressionBase {
  inventions::state::params::Params params;
  Schema input_schema;
  std::optional<Expression> skip;
  Input input;

  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&PlaceholderTaskExpressionBase::params>("params").flatten(),
                     record::field<&PlaceholderTaskExpressionBase::input_schema>("input_schema"),
                     record::field<&PlaceholderTaskExpressionBase::skip>("skip"),
                     record::field<&PlaceholderTaskExpressionBase::input>("input"));
};

struct VectorCompletionTaskExpression {
  std::optional<Expression> skip;
  Expression messages;
  std::vector<agent::completions::message::rich_content::RichContent> responses;

  static constexpr std::string_view record_name = "VectorCompletionTaskExpression";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&VectorCompletionTaskExpression::skip>("skip"),
                     record::field<&VectorCompletionTaskExpression::messages>("messages"),
                     record::field<&VectorCompletionTaskExpression::responses>("responses"));
};

struct ScalarFunctionTaskExpression : FunctionTaskExpressionBase<ScalarFunctionTaskExpression> {
  static constexpr std::string_view record_name = "ScalarFunctionTaskExpression";
};

struct PlaceholderScalarFunctionTaskExpression
    : PlaceholderTaskExpressionBase<PlaceholderScalarFunctionTaskExpression, ObjectInputSchema,
                                    Expression> {
  static constexpr std::string_view record_name = "PlaceholderScalarFunctionTaskExpression";
};

struct LeafTaskExpression {
  std::variant<VectorCompletionTaskExpression> value;
  static constexpr bool random_guard = true;
  static constexpr auto union_form =
      record::tagged("type", "LeafTaskExpression", "vector.completion");

  // The vector completion with its messages expression, its fixed responses
  // as literal content, and the weighted sum of its output as output.
  functions::task::TaskExpression transpile() &&;
};

struct BranchTaskExpression {
  // ORDER AlphaScalarBranchKind
  std::variant<ScalarFunctionTaskExpression, PlaceholderScalarFunctionTaskExpression> value;
  static constexpr bool random_guard = true;
  static constexpr auto union_form = record::tagged(
      "type", "BranchTaskExpression", "alpha.scalar.function", "placeholder.alpha.scalar.function");

  // "scalar.function" or "placeholder.scalar.function" with the same skip
  // and input, the output passed through; the parameters are dropped.
  functions::task::TaskExpression transpile() &&;
};

// The ordinary tasks that alpha tasks of both kinds translate into; `map`
// absent unless given. Shared with alpha_vector/task.cpp.
functions::task::TaskExpression function_task(bool vector, remote::RemotePath path,
                                              std::optional<Expression> skip,
                                              functions::task::InputSlot input,
                                              std::optional<Expression> map, Expression output);
functions::task::TaskExpression placeholder_scalar_task(ObjectInputSchema schema,
                                                        std::optional<Expression> skip,
                                                        Expression input,
                                                        std::optional<Expression> map,
                                                        Expression output);

}  // namespace functions::alpha_scalar::task

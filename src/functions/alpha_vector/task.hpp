// The tasks of alpha vector functions: leaf tasks (vector completions whose
// prompt and responses are expressions) and branch tasks, tagged by "type"
// in this order:
//   "alpha.scalar.function": ScalarFunctionTaskExpression
//       {locator, flattened; skip?; input (an expression)}
//   "alpha.vector.function": VectorFunctionTaskExpression
//       {locator, flattened; skip?; input ({context?, items} expressions)}
//   "placeholder.alpha.scalar.function": PlaceholderScalarFunctionTaskExpression
//       {invention parameters, flattened; input_schema (object); skip?; input}
//   "placeholder.alpha.vector.function": PlaceholderVectorFunctionTaskExpression
//       {invention parameters, flattened; input_schema ({context?, items});
//        skip?; input ({context?, items})}
// Read and written as the scalar kind's tasks are (alpha_scalar/task.hpp).
//
// transpile(): a scalar-function or placeholder-scalar task runs once per
// input item (its `map` counts the items) and normalises its output; the
// others pass their output through, and vector inputs become the object
// {"context"?, "items"} of their two expressions.
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include "lib/record/record.hpp"
#include "src/functions/alpha_scalar/task.hpp"
#include "src/functions/alpha_vector/expression/input_schema.hpp"
#include "src/functions/alpha_vector/expression/input_value.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/task.hpp"

namespace functions::alpha_vector::task {

using alpha_scalar::task::FunctionTaskExpressionBase;
using alpha_scalar::task::PlaceholderTaskExpressionBase;
using expression::input_schema::VectorFunctionInputSchema;
using expression::input_value::VectorFunctionInputValueExpression;
using functions::expression::expression::Expression;
using functions::expression::input_schema::ObjectInputSchema;

struct VectorCompletionTaskExpression {
  std::optional<Expression> skip;
  Expression messages;
  Expression responses;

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

struct VectorFunctionTaskExpression {
  remote::RemotePath path;
  std::optional<Expression> skip;
  VectorFunctionInputValueExpression input;

  static constexpr std::string_view record_name = "VectorFunctionTaskExpression";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&VectorFunctionTaskExpression::path>("path").flatten(),
                     record::field<&VectorFunctionTaskExpression::skip>("skip"),
                     record::field<&VectorFunctionTaskExpression::input>("input"));
};

struct PlaceholderScalarFunctionTaskExpression
    : PlaceholderTaskExpressionBase<PlaceholderScalarFunctionTaskExpression, ObjectInputSchema,
                                    Expression> {
  static constexpr std::string_view record_name = "PlaceholderScalarFunctionTaskExpression";
};

struct PlaceholderVectorFunctionTaskExpression
    : PlaceholderTaskExpressionBase<PlaceholderVectorFunctionTaskExpression,
                                    VectorFunctionInputSchema, VectorFunctionInputValueExpression> {
  static constexpr std::string_view record_name = "PlaceholderVectorFunctionTaskExpression";

  // "placeholder.vector.function": the schema made plain, the item-count,
  // split and merge specials, the input as the object of its expressions,
  // the output passed through; the parameters dropped.
  functions::task::PlaceholderVectorFunctionTaskExpression transpile() &&;
};

struct LeafTaskExpression {
  std::variant<VectorCompletionTaskExpression> value;
  static constexpr bool random_guard = true;
  static constexpr auto union_form =
      record::tagged("type", "LeafTaskExpression", "vector.completion");

  // The vector completion with both expressions, the output passed through.
  functions::task::TaskExpression transpile() &&;
};

struct BranchTaskExpression {
  // ORDER AlphaVectorBranchKind
  std::variant<ScalarFunctionTaskExpression, VectorFunctionTaskExpression,
               PlaceholderScalarFunctionTaskExpression, PlaceholderVectorFunctionTaskExpression>
      value;
  static constexpr bool random_guard = true;
  static constexpr auto union_form = record::tagged(
      "type", "BranchTaskExpression", "alpha.scalar.function", "alpha.vector.function",
      "placeholder.alpha.scalar.function", "placeholder.alpha.vector.function");

  functions::task::TaskExpression transpile() &&;
};

}  // namespace functions::alpha_vector::task

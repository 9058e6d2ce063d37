/*
 * Translates alpha vector tasks into ordinary task expressions. Leaf tasks become vector
 * completion tasks, with expression slots for messages and responses. Branch tasks dispatch on the
 * variant index to a scalar call, vector call, scalar placeholder or vector placeholder. Scalar
 * calls take the item count as their length and have their output L1-normalized; vector calls pass
 * their output through unchanged.
 */
#include "src/functions/alpha_vector/task.hpp"

#include <utility>

#include "src/functions/expression/special.hpp"

namespace functions::alpha_vector::task {
namespace {

namespace ordinary = functions::task;
using functions::expression::input_schema::InputSchema;
using functions::expression::special::Special;

Expression special(Special s) { return Expression::special(s); }

}  // namespace

ordinary::PlaceholderVectorFunctionTaskExpression
PlaceholderVectorFunctionTaskExpression::transpile() && {
  // The placeholder takes the item specials for length, split and merge, and its literal input
  // slot holds the object expression translated from context and items.
  return ordinary::PlaceholderVectorFunctionTaskExpression{
      InputSchema{std::move(input_schema).transpile()},
      special(Special::kInputItemsOutputLength),
      special(Special::kInputItemsOptionalContextSplit),
      special(Special::kInputItemsOptionalContextMerge),
      std::move(skip),
      std::nullopt,
      ordinary::InputSlot::literal(std::move(input).transpile()),
      special(Special::kOutput)};
}

ordinary::TaskExpression LeafTaskExpression::transpile() && {
  // std::get throws std::bad_variant_access unless value holds a vector completion task.
  auto& leaf = std::get<VectorCompletionTaskExpression>(value);
  ordinary::VectorCompletionTaskExpression t;
  t.skip = std::move(leaf.skip);
  t.messages = ordinary::MessagesSlot::expression(std::move(leaf.messages));
  t.responses = ordinary::ResponsesSlot::expression(std::move(leaf.responses));
  t.output = special(Special::kOutput);
  return ordinary::TaskExpression{std::move(t)};
}

ordinary::TaskExpression BranchTaskExpression::transpile() && {
  using alpha_scalar::task::function_task;
  using alpha_scalar::task::placeholder_scalar_task;
  switch (value.index()) {
    // function_task's first argument is false for this scalar call and true for the vector call
    // below. The input stays an expression slot.
    case 0: {
      auto& t = std::get<ScalarFunctionTaskExpression>(value);
      return function_task(false, std::move(t.path), std::move(t.skip),
                           ordinary::InputSlot::expression(std::move(t.input)),
                           special(Special::kInputItemsOutputLength),
                           special(Special::kTaskOutputL1Normalized));
    }
    case 1: {
      auto& t = std::get<VectorFunctionTaskExpression>(value);
      // A vector call's input is the literal object from its own translation, and no length
      // expression is passed.
      return function_task(true, std::move(t.path), std::move(t.skip),
                           ordinary::InputSlot::literal(std::move(t.input).transpile()),
                           std::nullopt, special(Special::kOutput));
    }
    case 2: {
      auto& t = std::get<PlaceholderScalarFunctionTaskExpression>(value);
      return placeholder_scalar_task(std::move(t.input_schema), std::move(t.skip),
                                     std::move(t.input), special(Special::kInputItemsOutputLength),
                                     special(Special::kTaskOutputL1Normalized));
    }
    // Every index past 2 is taken as the vector placeholder; std::get throws if value holds
    // anything else.
    default:
      return ordinary::TaskExpression{
          std::get<PlaceholderVectorFunctionTaskExpression>(std::move(value)).transpile()};
  }
}

}  // namespace functions::alpha_vector::task

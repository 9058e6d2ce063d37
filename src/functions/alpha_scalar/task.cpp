/*
 * Translates alpha tasks into ordinary task expressions by moving their parts into the ordinary
 * records. Leaf tasks become vector completions with literal responses and a weighted-sum output.
 * Branch tasks become function or placeholder calls whose output is passed through, built by the
 * two builders that the vector kind also uses.
 */
#include "src/functions/alpha_scalar/task.hpp"

#include <utility>

#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/functions/expression/special.hpp"

namespace functions::alpha_scalar::task {
namespace {

namespace ordinary = functions::task;
using agent::completions::message::rich_content::RichContent;
using agent::completions::message::rich_content::RichContentExpression;
using expression::special::Special;

}  // namespace

ordinary::TaskExpression function_task(bool vector, remote::RemotePath path,
                                       std::optional<Expression> skip, ordinary::InputSlot input,
                                       std::optional<Expression> map, Expression output) {
  // One lambda fills either function-task record, as both have these fields; it moves from the
  // captured arguments, so it runs once per call.
  auto build = [&](auto task) {
    task.path = std::move(path);
    task.skip = std::move(skip);
    task.map = std::move(map);
    task.input = std::move(input);
    task.output = std::move(output);
    return ordinary::TaskExpression{std::move(task)};
  };
  if (vector) return build(ordinary::VectorFunctionTaskExpression{});
  return build(ordinary::ScalarFunctionTaskExpression{});
}

ordinary::TaskExpression placeholder_scalar_task(ObjectInputSchema schema,
                                                 std::optional<Expression> skip, Expression input,
                                                 std::optional<Expression> map, Expression output) {
  // The record's field order is schema, skip, map, input, output; the input becomes an expression
  // slot.
  return ordinary::TaskExpression{ordinary::PlaceholderScalarFunctionTaskExpression{
      expression::input_schema::InputSchema{std::move(schema)}, std::move(skip), std::move(map),
      ordinary::InputSlot::expression(std::move(input)), std::move(output)}};
}

ordinary::TaskExpression LeafTaskExpression::transpile() && {
  auto& leaf = std::get<VectorCompletionTaskExpression>(value);
  std::vector<ordinary::ResponseSlot> responses;
  responses.reserve(leaf.responses.size());
  // Each fixed response becomes a literal slot, in the same order.
  for (RichContent& content : leaf.responses) {
    responses.push_back(
        ordinary::ResponseSlot::literal(RichContentExpression::literal(std::move(content))));
  }
  ordinary::VectorCompletionTaskExpression t;
  t.skip = std::move(leaf.skip);
  t.messages = ordinary::MessagesSlot::expression(std::move(leaf.messages));
  t.responses = ordinary::ResponsesSlot::literal(std::move(responses));
  // Alpha leaf tasks carry no output, so every one scores by the weighted sum of its votes.
  t.output = Expression::special(Special::kTaskOutputWeightedSum);
  return ordinary::TaskExpression{std::move(t)};
}

ordinary::TaskExpression BranchTaskExpression::transpile() && {
  // A stored call never has a map here.
  if (auto* call = std::get_if<ScalarFunctionTaskExpression>(&value)) {
    return function_task(false, std::move(call->path), std::move(call->skip),
                         ordinary::InputSlot::expression(std::move(call->input)), std::nullopt,
                         Expression::special(Special::kOutput));
  }
  // The only other alternative; its invention parameters are not carried over.
  auto& placeholder = std::get<PlaceholderScalarFunctionTaskExpression>(value);
  return placeholder_scalar_task(std::move(placeholder.input_schema), std::move(placeholder.skip),
                                 std::move(placeholder.input), std::nullopt,
                                 Expression::special(Special::kOutput));
}

}  // namespace functions::alpha_scalar::task

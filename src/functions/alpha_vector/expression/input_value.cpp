#include "src/functions/alpha_vector/expression/input_value.hpp"

#include "src/functions/expression/expression_random.hpp"

namespace functions::alpha_vector::expression::input_value {

using functions::expression::input_value::InputValueExpression;

InputValueExpression VectorFunctionInputValueExpression::transpile() && {
  InputValueExpression::Object object;
  if (context) {
    object.entries.emplace_back("context",
                                InputValueExpression::Slot::expression(std::move(*context)));
  }
  object.entries.emplace_back("items", InputValueExpression::Slot::expression(std::move(items)));
  return InputValueExpression{std::move(object)};
}

rng::BuildResult<VectorFunctionInputValueExpression> VectorFunctionInputValueExpression::random(
    rng::Unstructured& u) {
  VectorFunctionInputValueExpression out;
  if (u.boolean()) {
    auto c = functions::expression::expression::random_expression(u);
    if (!c.ok()) return base::err(c.error());
    out.context = std::move(c).value();
  }
  auto i = functions::expression::expression::random_expression(u);
  if (!i.ok()) return base::err(i.error());
  out.items = std::move(i).value();
  return out;
}

}  // namespace functions::alpha_vector::expression::input_value

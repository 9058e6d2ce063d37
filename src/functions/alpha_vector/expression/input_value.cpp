/*
 * Builds an object value expression from the vector task input, with context first when present
 * and items always, each as an expression slot, matching the key order of the input schema.
 */
#include "src/functions/alpha_vector/expression/input_value.hpp"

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

}  // namespace functions::alpha_vector::expression::input_value

// The input an alpha vector task passes to the function it calls: an
// expression for the items and, optionally, one for the shared context.
// Both must be expression objects; a literal is not accepted.
#pragma once

#include <optional>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/input_value_expression.hpp"

namespace functions::alpha_vector::expression::input_value {

struct VectorFunctionInputValueExpression {
  std::optional<functions::expression::expression::Expression> context;
  functions::expression::expression::Expression items;

  static constexpr std::string_view record_name = "VectorFunctionInputValueExpression";
  static constexpr auto fields =
      record::fields(record::field<&VectorFunctionInputValueExpression::context>("context"),
                     record::field<&VectorFunctionInputValueExpression::items>("items"));

  // A deep copy (expressions are plain values; this names the intent).
  VectorFunctionInputValueExpression clone() const { return *this; }

  // The object value expression {"context": <context>, "items": <items>}
  // ("context" only when present), each entry an expression slot.
  functions::expression::input_value::InputValueExpression transpile() &&;
};

}  // namespace functions::alpha_vector::expression::input_value

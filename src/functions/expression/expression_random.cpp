#include "src/functions/expression/expression_random.hpp"

namespace functions::expression::expression {

rng::BuildResult<Expression> random_expression(rng::Unstructured& u) {
  return rng::with_recursion_guard<ExpressionGuardTag>(u, [&]() -> rng::BuildResult<Expression> {
    switch (u.choose(3)) {
      case Expression::kJmespath:
        return Expression::jmespath(u.string());
      case Expression::kStarlark:
        return Expression::starlark(u.string());
      default:
        return Expression::special(
            static_cast<special::Special>(u.choose(special::kSpecialNames.size())));
    }
  });
}

}  // namespace functions::expression::expression

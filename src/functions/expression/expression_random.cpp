#include "src/functions/expression/expression_random.hpp"

#include "lib/record/random.hpp"

namespace functions::expression::expression {

rng::BuildResult<Expression> Expression::random(rng::Unstructured& u) {
  return record::random_from_table<Expression>(u);
}

rng::BuildResult<Expression> random_expression(rng::Unstructured& u) {
  return Expression::random(u);
}

}  // namespace functions::expression::expression

template struct record::Traits<functions::expression::expression::Expression>;

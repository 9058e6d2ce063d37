/*
 * Draws a random Expression through the record draw that follows its declared union form.
 */
#include "src/functions/expression/expression_random.hpp"

#include "lib/record/random.hpp"

namespace functions::expression::expression {

rng::BuildResult<Expression> random_expression(rng::Unstructured& u) {
  return record::draw<Expression>(u);
}

}  // namespace functions::expression::expression

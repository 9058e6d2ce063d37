// Random expressions and slots, drawn from the structured random-instance
// builder.
//
// Expression::random: one choice among the three kinds, then a text (for
// "$jmespath" and "$starlark") or a second choice among the seven specials.
// A slot: one draw z, z < 2^31 the expression alternative, otherwise the
// literal drawn by the type's own constructor. Both run under a per-thread
// guard (one for Expression, one shared by every slot type) that refuses to
// nest constructions begun on an exhausted buffer.
#pragma once

#include "lib/rand/unstructured.hpp"
#include "src/functions/expression/expression.hpp"

namespace functions::expression::expression {

rng::BuildResult<Expression> random_expression(rng::Unstructured& u);

// A slot whose literal is drawn by `literal` instead of T's own draw (a slot
// member is drawn by record::draw<WithExpression<T>> with T's own draw).
// `literal` draws a T: rng::BuildResult<T>(rng::Unstructured&).
template <class T, class Literal>
rng::BuildResult<WithExpression<T>> random_slot(rng::Unstructured& u, Literal&& literal) {
  return rng::with_recursion_guard<SlotGuardTag>(u, [&]() -> rng::BuildResult<WithExpression<T>> {
    if (u.u32() < (uint32_t{1} << 31)) {
      auto e = random_expression(u);
      if (!e.ok()) return base::err(e.error());
      return WithExpression<T>::expression(std::move(e).value());
    }
    auto v = literal(u);
    if (!v.ok()) return base::err(v.error());
    return WithExpression<T>::literal(std::move(v).value());
  });
}

}  // namespace functions::expression::expression

/*
 * Reaches the fields every kind shares by visiting whichever alternative is held and returning a
 * reference into it, so callers can read or replace it in place.
 */
#include "src/functions/task.hpp"

namespace functions::task {

std::optional<Expression>& TaskExpression::skip() {
  return std::visit([](auto& kind) -> std::optional<Expression>& { return kind.skip; }, value);
}

std::optional<Expression>& TaskExpression::map() {
  return std::visit([](auto& kind) -> std::optional<Expression>& { return kind.map; }, value);
}

const Expression& Task::output() const {
  return std::visit([](const auto& kind) -> const Expression& { return kind.output; }, value);
}

}  // namespace functions::task

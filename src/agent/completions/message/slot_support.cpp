/*
 * Random draws of the string slots used by message expressions. Each helper hands random_slot a
 * generator for the literal value it would hold.
 */
#include "src/agent/completions/message/slot_support.hpp"

#include "src/functions/expression/expression_random.hpp"

namespace agent::completions::message::slot_support {

using functions::expression::expression::random_slot;

rng::BuildResult<WithExpression<std::string>> random_string_slot(rng::Unstructured& u) {
  return random_slot<std::string>(
      u, [](rng::Unstructured& v) -> rng::BuildResult<std::string> { return v.string(); });
}

rng::BuildResult<WithExpression<std::optional<std::string>>> random_optional_string_slot(
    rng::Unstructured& u) {
  // The inner draw decides whether a value is present, so both present and absent literals can be
  // produced.
  return random_slot<std::optional<std::string>>(u, [](rng::Unstructured& v) {
    return v.optional([](rng::Unstructured& w) { return w.string(); });
  });
}

}  // namespace agent::completions::message::slot_support

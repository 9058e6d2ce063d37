// Compilation and random draws of user message expressions.
#include "src/agent/completions/message/user_message_expression.hpp"

#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/compile.hpp"
#include "src/functions/expression/expression_random.hpp"

namespace agent::completions::message::user_message {

using functions::expression::error::Result;
using functions::expression::expression::compile_one;
using functions::expression::params::Params;
using rich_content::RichContentExpression;

Result<UserMessage> UserMessageExpression::compile(const Params& params) && {
  auto slot = compile_one<RichContentExpression>(std::move(content), params);
  if (!slot.ok()) return base::err(std::move(slot).error());
  auto compiled = std::move(slot).value().compile(params);
  if (!compiled.ok()) return base::err(std::move(compiled).error());
  auto named = compile_one<std::optional<std::string>>(std::move(name), params);
  if (!named.ok()) return base::err(std::move(named).error());
  return UserMessage{std::move(compiled).value(), std::move(named).value()};
}

rng::BuildResult<UserMessageExpression> UserMessageExpression::random(rng::Unstructured& u) {
  auto content = functions::expression::expression::random_slot<RichContentExpression>(
      u, RichContentExpression::random);
  if (!content.ok()) return base::err(content.error());
  auto name = slot_support::random_optional_string_slot(u);
  if (!name.ok()) return base::err(name.error());
  return UserMessageExpression{std::move(content).value(), std::move(name).value()};
}

}  // namespace agent::completions::message::user_message

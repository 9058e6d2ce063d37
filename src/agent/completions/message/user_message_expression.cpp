// Compilation and random draws of user message expressions.
#include "src/agent/completions/message/user_message_expression.hpp"

#include "lib/record/random.hpp"
#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/compile.hpp"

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
  return record::random_from_table<UserMessageExpression>(u);
}

}  // namespace agent::completions::message::user_message

// Compilation and random draws of developer message expressions.
#include "src/agent/completions/message/developer_message_expression.hpp"

#include "lib/record/random.hpp"
#include "src/functions/expression/compile.hpp"

namespace agent::completions::message::developer_message {

using functions::expression::error::Result;
using functions::expression::expression::compile_one;
using functions::expression::params::Params;
using simple_content::SimpleContentExpression;

Result<DeveloperMessage> DeveloperMessageExpression::compile(const Params& params) && {
  auto slot = compile_one<SimpleContentExpression>(std::move(content), params);
  if (!slot.ok()) return base::err(std::move(slot).error());
  auto compiled = std::move(slot).value().compile(params);
  if (!compiled.ok()) return base::err(std::move(compiled).error());
  auto named = compile_one<std::optional<std::string>>(std::move(name), params);
  if (!named.ok()) return base::err(std::move(named).error());
  return DeveloperMessage{std::move(compiled).value(), std::move(named).value()};
}

rng::BuildResult<DeveloperMessageExpression> DeveloperMessageExpression::random(
    rng::Unstructured& u) {
  return record::random_from_table<DeveloperMessageExpression>(u);
}

}  // namespace agent::completions::message::developer_message

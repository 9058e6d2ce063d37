// Compilation and random draws of tool message expressions.
#include "src/agent/completions/message/tool_message_expression.hpp"

#include "lib/record/random.hpp"
#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/compile.hpp"

namespace agent::completions::message::tool_message {

using functions::expression::error::Result;
using functions::expression::expression::compile_one;
using functions::expression::params::Params;
using rich_content::RichContentExpression;

Result<ToolMessage> ToolMessageExpression::compile(const Params& params) && {
  auto slot = compile_one<RichContentExpression>(std::move(content), params);
  if (!slot.ok()) return base::err(std::move(slot).error());
  auto compiled = std::move(slot).value().compile(params);
  if (!compiled.ok()) return base::err(std::move(compiled).error());
  auto id = compile_one<std::string>(std::move(tool_call_id), params);
  if (!id.ok()) return base::err(std::move(id).error());
  return ToolMessage{std::move(compiled).value(), std::move(id).value()};
}

rng::BuildResult<ToolMessageExpression> ToolMessageExpression::random(rng::Unstructured& u) {
  return record::random_from_table<ToolMessageExpression>(u);
}

}  // namespace agent::completions::message::tool_message

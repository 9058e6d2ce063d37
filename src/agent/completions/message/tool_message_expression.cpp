// Compilation and random draws of tool message expressions.
#include "src/agent/completions/message/tool_message_expression.hpp"

#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/compile_record.hpp"

namespace agent::completions::message::tool_message {

using functions::expression::error::Result;
using functions::expression::expression::compile_record;
using functions::expression::params::Params;

// Moves the expression into the generic record compiler, which yields the ToolMessage or the first
// error it meets; the expression must not be used after the call.
Result<ToolMessage> ToolMessageExpression::compile(const Params& params) && {
  return compile_record<ToolMessage>(std::move(*this), params);
}

}  // namespace agent::completions::message::tool_message

// Compilation of assistant message expressions against the expression context.
#include "src/agent/completions/message/assistant_message_expression.hpp"
#include "src/agent/completions/message/assistant_message_starlark.hpp"
#include "src/functions/expression/compile_record.hpp"

namespace agent::completions::message::assistant_message {
namespace {

using functions::expression::error::Result;
using functions::expression::expression::compile_record;
using functions::expression::params::Params;

}  // namespace

// compile_record takes the expression by value, so *this is moved out and left moved-from; the
// three compile methods here differ only in the record they produce.
Result<AssistantToolCallFunction> AssistantToolCallFunctionExpression::compile(
    const Params& params) && {
  return compile_record<AssistantToolCallFunction>(std::move(*this), params);
}

// The result holds Function, the only alternative AssistantToolCall has.
Result<AssistantToolCall> AssistantToolCallExpression::compile(const Params& params) && {
  return compile_record<AssistantToolCall>(std::move(*this), params);
}

Result<AssistantMessage> AssistantMessageExpression::compile(const Params& params) && {
  return compile_record<AssistantMessage>(std::move(*this), params);
}

}  // namespace agent::completions::message::assistant_message

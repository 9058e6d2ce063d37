// Compilation and random draws of user message expressions.
#include "src/agent/completions/message/user_message_expression.hpp"

#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/compile_record.hpp"

namespace agent::completions::message::user_message {

using functions::expression::error::Result;
using functions::expression::expression::compile_record;
using functions::expression::params::Params;

// Called on an rvalue, so *this is moved into compile_record, which compiles content and then
// name. The expression should not be used again after this call.
Result<UserMessage> UserMessageExpression::compile(const Params& params) && {
  return compile_record<UserMessage>(std::move(*this), params);
}

}  // namespace agent::completions::message::user_message

// Compilation and random draws of system message expressions.
#include "src/agent/completions/message/system_message_expression.hpp"

#include "src/functions/expression/compile_record.hpp"

namespace agent::completions::message::system_message {

using functions::expression::error::Result;
using functions::expression::expression::compile_record;
using functions::expression::params::Params;

// Moves the expression into the generic record compiler, which yields the SystemMessage or the
// first error; the expression must not be used after the call.
Result<SystemMessage> SystemMessageExpression::compile(const Params& params) && {
  return compile_record<SystemMessage>(std::move(*this), params);
}

}  // namespace agent::completions::message::system_message

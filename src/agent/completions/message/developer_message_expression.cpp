// Compilation and random draws of developer message expressions.
#include "src/agent/completions/message/developer_message_expression.hpp"

#include "src/functions/expression/compile_record.hpp"

namespace agent::completions::message::developer_message {

using functions::expression::error::Result;
using functions::expression::expression::compile_record;
using functions::expression::params::Params;

// Moves the whole expression into compile_record, which yields a DeveloperMessage or the first
// error; the expression is not usable afterwards.
Result<DeveloperMessage> DeveloperMessageExpression::compile(const Params& params) && {
  return compile_record<DeveloperMessage>(std::move(*this), params);
}

}  // namespace agent::completions::message::developer_message

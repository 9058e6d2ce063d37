// Compilation and random draws of text-only content expressions.
#include "src/agent/completions/message/simple_content_expression.hpp"

#include "src/functions/expression/compile_record.hpp"

namespace agent::completions::message::simple_content {

using functions::expression::error::Result;
using functions::expression::expression::compile_record;
using functions::expression::expression::WithExpression;
using functions::expression::params::Params;

// Wraps the text as a literal slot inside the only kind, Text.
SimpleContentPartExpression SimpleContentPartExpression::literal(std::string text) {
  return {Text{WithExpression<std::string>::literal(std::move(text))}};
}

// Moves the whole expression into the generic record compiler and returns its result or its error;
// the expression must not be used after the call.
Result<SimpleContentPart> SimpleContentPartExpression::compile(const Params& params) && {
  return compile_record<SimpleContentPart>(std::move(*this), params);
}

Result<SimpleContent> SimpleContentExpression::compile(const Params& params) && {
  return compile_record<SimpleContent>(std::move(*this), params);
}

}  // namespace agent::completions::message::simple_content

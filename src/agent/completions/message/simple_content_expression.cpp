// Compilation and random draws of text-only content expressions.
#include "src/agent/completions/message/simple_content_expression.hpp"

#include "lib/record/random.hpp"
#include "src/functions/expression/compile_record.hpp"

namespace agent::completions::message::simple_content {

using functions::expression::error::Result;
using functions::expression::expression::compile_record;
using functions::expression::expression::WithExpression;
using functions::expression::params::Params;

SimpleContentPartExpression SimpleContentPartExpression::literal(std::string text) {
  return {Text{WithExpression<std::string>::literal(std::move(text))}};
}

Result<SimpleContentPart> SimpleContentPartExpression::compile(const Params& params) && {
  return compile_record<SimpleContentPart>(std::move(*this), params);
}

Result<SimpleContent> SimpleContentExpression::compile(const Params& params) && {
  return compile_record<SimpleContent>(std::move(*this), params);
}

rng::BuildResult<SimpleContentPartExpression> SimpleContentPartExpression::random(
    rng::Unstructured& u) {
  return record::random_from_table<SimpleContentPartExpression>(u);
}

rng::BuildResult<SimpleContentExpression> SimpleContentExpression::random(rng::Unstructured& u) {
  return record::random_from_table<SimpleContentExpression>(u);
}

}  // namespace agent::completions::message::simple_content

template struct record::Traits<agent::completions::message::simple_content::SimpleContentPartExpression>;
template struct record::Traits<agent::completions::message::simple_content::SimpleContentExpression>;

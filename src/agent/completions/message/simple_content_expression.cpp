// Compilation and random draws of text-only content expressions.
#include "src/agent/completions/message/simple_content_expression.hpp"

#include "lib/record/random.hpp"
#include "src/functions/expression/compile.hpp"

namespace agent::completions::message::simple_content {

using functions::expression::error::Result;
using functions::expression::expression::compile_one;
using functions::expression::expression::compile_one_or_many;
using functions::expression::expression::WithExpression;
using functions::expression::params::Params;

SimpleContentPartExpression SimpleContentPartExpression::literal(std::string text) {
  return {Text{WithExpression<std::string>::literal(std::move(text))}};
}

Result<SimpleContentPart> SimpleContentPartExpression::compile(const Params& params) && {
  auto text = compile_one<std::string>(std::move(std::get<Text>(value).text), params);
  if (!text.ok()) return base::err(std::move(text).error());
  return SimpleContentPart::text_part(std::move(text).value());
}

Result<SimpleContent> SimpleContentExpression::compile(const Params& params) && {
  if (kind() == Kind::kText) return SimpleContent::text(std::move(std::get<0>(value)));
  Parts& slots = std::get<1>(value);
  SimpleContent::Parts out;
  out.reserve(slots.size());
  std::vector<SimpleContentPartExpression> produced;
  for (PartSlot& slot : slots) {
    auto r = compile_one_or_many<SimpleContentPartExpression>(std::move(slot), params);
    if (!r.ok()) return base::err(std::move(r).error());
    produced.clear();
    std::move(r.value()).append_to(produced);
    for (SimpleContentPartExpression& part : produced) {
      auto compiled = std::move(part).compile(params);
      if (!compiled.ok()) return base::err(std::move(compiled).error());
      out.push_back(std::move(compiled).value());
    }
  }
  return SimpleContent::parts(std::move(out));
}

rng::BuildResult<SimpleContentPartExpression> SimpleContentPartExpression::random(
    rng::Unstructured& u) {
  return record::random_from_table<SimpleContentPartExpression>(u);
}

rng::BuildResult<SimpleContentExpression> SimpleContentExpression::random(rng::Unstructured& u) {
  return record::random_from_table<SimpleContentExpression>(u);
}

}  // namespace agent::completions::message::simple_content

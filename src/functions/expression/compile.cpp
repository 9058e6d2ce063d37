#include "src/functions/expression/compile.hpp"

#include "lib/jmespath/expression.hpp"
#include "src/functions/expression/context_cache.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/jmespath_document.hpp"
#include "src/functions/expression/work_charges.hpp"

namespace functions::expression::expression {

error::Result<uint64_t> FromSpecial<uint64_t>::from_special(special::Special s,
                                                            const Params& params) {
  using input_value::InputValue;
  if (s != special::Special::kInputItemsOutputLength) {
    return base::err(ExpressionError::unsupported_special());
  }
  const InputValue& input = *params.input;
  if (input.kind() == InputValue::Kind::kObject) {
    const InputValue* items = std::get<InputValue::Object>(input.value).find("items");
    if (items && items->kind() == InputValue::Kind::kArray) {
      return std::get<InputValue::Array>(items->value).size();
    }
  }
  return base::err(ExpressionError::unsupported_special());
}

ExpressionError result_too_deep() {
  return ExpressionError::result_read(std::string(jmespath_source::kTooDeep) +
                                      " (results are read to " + std::to_string(kMaxResultDepth) +
                                      " levels, fewer on a short stack)");
}

error::Result<jmespath::Value> search_jmespath(std::string_view text, const Params& params) {
  // The shared runtime is built before the text is looked at, even when the
  // text does not parse.
  const jmespath::Runtime& runtime = jmespath::shared_runtime();
  work_charges::charge_evaluation();
  // The result is read by the caller straight from the engine's values,
  // whole or item by item (read_one_or_many): one deeper than that could
  // ever read is refused before any walk over it.
  auto converted = [](jmespath::Value&& found) -> error::Result<jmespath::Value> {
    if (found.depth() > kMaxResultDepth + 1) return base::err(result_too_deep());
    if (!work_charges::charge_result(found.nodes(), found.bytes())) {
      return base::err(ExpressionError::limit(base::CallBudget::exceeded_message()));
    }
    return std::move(found);
  };
  if (params.cache) {
    auto parsed = params.cache->jmespath_expression(text);
    if (!parsed.ok()) return base::err(ExpressionError::jmespath(parsed.error().to_string()));
    auto found = parsed.value()->search(params.cache->document(params));
    if (!found.ok()) return base::err(ExpressionError::jmespath(found.error().to_string()));
    return converted(std::move(found).value());
  }
  // Parsed and built for this evaluation alone; the parse charges the call's
  // budget by its bytes, tokens and literal values as it reads.
  auto parsed = jmespath::Expression::parse(text, runtime);
  if (!parsed.ok()) return base::err(ExpressionError::jmespath(parsed.error().to_string()));
  const jmespath::Value document = jmespath_document::document(params);
  work_charges::charge_values(document.nodes(), document.bytes());
  auto found = parsed.value().search(document);
  if (!found.ok()) return base::err(ExpressionError::jmespath(found.error().to_string()));
  return converted(std::move(found).value());
}

}  // namespace functions::expression::expression

/*
 * Runs one evaluation as parse, convert the input, search, convert the output, returning early at
 * the first failing step with that error's display text; search_value is the same path without
 * either conversion, so its input and result stay engine values.
 */
#include "lib/jmespath/search.hpp"

#include "lib/jmespath/convert.hpp"
#include "lib/jmespath/expression.hpp"

namespace jmespath {

base::Result<json::Value, std::string> search_json(std::string_view expression,
                                                   const json::Value& data) {
  auto expr = Expression::parse(expression);
  if (!expr.ok()) return base::err(expr.error().to_string());
  auto doc = from_json(data);
  if (!doc.ok()) {
    // Conversion errors arise apart from parsing, so the expression text is set on them here
    // before rendering; the output conversion below does the same.
    Error e = std::move(doc).error();
    e.expression = std::string(expression);
    return base::err(e.to_string());
  }
  auto result = expr->search(*doc);
  if (!result.ok()) return base::err(result.error().to_string());
  auto json = to_json(*result);
  if (!json.ok()) {
    Error e = std::move(json).error();
    e.expression = std::string(expression);
    return base::err(e.to_string());
  }
  return std::move(json).value();
}

base::Result<Value, std::string> search_value(std::string_view expression, const Value& data) {
  auto expr = Expression::parse(expression);
  if (!expr.ok()) return base::err(expr.error().to_string());
  auto result = expr->search(data);
  if (!result.ok()) return base::err(result.error().to_string());
  return std::move(result).value();
}

}  // namespace jmespath

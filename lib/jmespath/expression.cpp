#include "lib/jmespath/expression.hpp"

#include "lib/jmespath/interpreter.hpp"
#include "lib/jmespath/parser.hpp"

namespace jmespath {

base::Result<Expression, Error> Expression::parse(std::string_view text, const Runtime& runtime) {
  auto ast = parse_ast(text, runtime);
  if (!ast.ok()) {
    Error e = std::move(ast).error();
    e.expression = std::string(text);
    return base::err(std::move(e));
  }
  return Expression(std::move(ast).value(), runtime);
}

base::Result<Value, Error> Expression::search(const Value& data) const {
  Interpreter interp(ast_, *runtime_);
  auto result = interp.search(data);
  if (!result.ok()) {
    Error e = std::move(result).error();
    e.expression = std::string(text());
    return base::err(std::move(e));
  }
  return result;
}

}  // namespace jmespath

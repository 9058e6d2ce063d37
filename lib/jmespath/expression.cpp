#include "lib/jmespath/expression.hpp"

#include "lib/base/interrupt.hpp"
#include "lib/jmespath/interpreter.hpp"
#include "lib/jmespath/parser.hpp"

namespace jmespath {

namespace {

// An interrupted call reports the interrupt, not its error: the error is
// left without the expression, which may be hundreds of MB to copy.
void show_expression(Error& e, std::string_view text) {
  if (!base::interrupt::pending()) e.expression = std::string(text);
}

}  // namespace

base::Result<Expression, Error> Expression::parse(std::string_view text, const Runtime& runtime) {
  auto ast = parse_ast(text, runtime);
  if (!ast.ok()) {
    Error e = std::move(ast).error();
    show_expression(e, text);
    return base::err(std::move(e));
  }
  return Expression(std::move(ast).value(), runtime);
}

base::Result<Value, Error> Expression::search(const Value& data) const {
  Interpreter interp(ast_, *runtime_);
  auto result = interp.search(data);
  if (!result.ok()) {
    Error e = std::move(result).error();
    show_expression(e, text());
    return base::err(std::move(e));
  }
  return result;
}

}  // namespace jmespath

// jmespath::Expression: a parsed expression bound to a runtime, ready to search.
//
// The entry point of the library:
//
//   auto expr = jmespath::Expression::parse("people[?age > `18`].name");
//   if (!expr.ok()) ... expr.error().to_string() ...
//   auto result = expr->search(document);
//
// An Expression owns its parse tree and a copy of its text; it borrows the
// runtime, which must outlive it (the shared runtime lives for the process).
// Parsing is cheap enough to redo at every evaluation. Errors carry the
// expression text, so Error::to_string() gives the complete display text.
// An Expression and the values a search returns belong to one thread at a
// time (values share reference-counted nodes, see value.hpp); the shared
// runtime itself may be used from any thread.
#pragma once

#include <string_view>

#include "lib/base/result.hpp"
#include "lib/jmespath/ast.hpp"
#include "lib/jmespath/error.hpp"
#include "lib/jmespath/runtime.hpp"
#include "lib/jmespath/value.hpp"

namespace jmespath {

class Expression {
 public:
  static base::Result<Expression, Error> parse(std::string_view text,
                                               const Runtime& runtime = shared_runtime());

  // Evaluates the expression with `data` as the current node.
  base::Result<Value, Error> search(const Value& data) const;

  std::string_view text() const { return ast_.text(); }
  const Ast& ast() const { return ast_; }

 private:
  Expression(Ast ast, const Runtime& runtime) : ast_(std::move(ast)), runtime_(&runtime) {}

  Ast ast_;
  const Runtime* runtime_;
};

}  // namespace jmespath

/*
 * Turns an ExpressionError into the text raised to Python. JMESPath, result-read and limit
 * payloads pass through unchanged, each Starlark stage prefixes its payload with its own label,
 * and the two payload-free kinds get fixed messages.
 */
#include "src/functions/expression/error.hpp"

namespace functions::expression::error {

std::string ExpressionError::display() const {
  switch (kind_) {
    case Kind::kJmespath:
    case Kind::kResultRead:
    case Kind::kLimit:
      return payload_;
    case Kind::kStarlarkParse:
      return "starlark parse error: " + payload_;
    case Kind::kStarlarkEval:
      return "starlark evaluation error: " + payload_;
    case Kind::kStarlarkConversion:
      return "starlark conversion error: " + payload_;
    case Kind::kExpectedOneValue:
      return "expected one value, found many";
    case Kind::kUnsupportedSpecial:
      return "unsupported special expression";
  }
  // Reached only when kind_ holds a value outside the enumerators, since every listed case
  // returns; the payload is then shown as is.
  return payload_;
}

}  // namespace functions::expression::error

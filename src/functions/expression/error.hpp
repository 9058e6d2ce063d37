// ExpressionError: the one failure of every expression evaluation, slot
// compilation, special answer and Starlark conversion. It becomes text only
// at the Python boundary (display()).
#pragma once

#include <string>

#include "lib/base/result.hpp"

namespace functions::expression::error {

class ExpressionError {
 public:
  // ORDER KIND
  enum class Kind {
    kJmespath,            // payload: the engine's complete display text
    kStarlarkParse,       // payload: the parser's message
    kStarlarkEval,        // payload: the evaluator's message
    kStarlarkConversion,  // payload: why the value cannot be converted
    kResultRead,          // payload: the reader's text
    kExpectedOneValue,
    kUnsupportedSpecial,
    kLimit,  // payload: which limit of the compilation was passed
  };

  static ExpressionError jmespath(std::string text) { return {Kind::kJmespath, std::move(text)}; }
  static ExpressionError starlark_parse(std::string text) {
    return {Kind::kStarlarkParse, std::move(text)};
  }
  static ExpressionError starlark_eval(std::string text) {
    return {Kind::kStarlarkEval, std::move(text)};
  }
  static ExpressionError starlark_conversion(std::string text) {
    return {Kind::kStarlarkConversion, std::move(text)};
  }
  static ExpressionError result_read(std::string text) {
    return {Kind::kResultRead, std::move(text)};
  }
  static ExpressionError expected_one_value() { return {Kind::kExpectedOneValue, {}}; }
  static ExpressionError unsupported_special() { return {Kind::kUnsupportedSpecial, {}}; }
  static ExpressionError limit(std::string text) { return {Kind::kLimit, std::move(text)}; }

  Kind kind() const { return kind_; }
  const std::string& payload() const { return payload_; }
  // The display text raised to Python and embedded in check messages.
  std::string display() const;

 private:
  ExpressionError(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}
  Kind kind_;
  std::string payload_;
};

template <class T>
using Result = base::Result<T, ExpressionError>;

}  // namespace functions::expression::error

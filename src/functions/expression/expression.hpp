// Embedded expressions and the slots that hold them.
//
// Expression: a single-key object {"$jmespath": text}, {"$starlark": program}
// or {"$special": name}; the texts are not parsed when read.
// WithExpression<T>: a slot holding an Expression (tried first) or a literal
// T; read from the whole value, failing with "data did not match any variant
// of untagged enum WithExpression".
// OneOrMany<T>: what an evaluation yields, one value or a list; produced only
// by evaluation, never read or written.
//
// Evaluation lives in compile.hpp.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/functions/expression/special.hpp"

namespace functions::expression::expression {

// The recursion guards of random expressions and of random slots (one shared
// by the slots of every type).
struct ExpressionGuardTag {};
struct SlotGuardTag {};

struct Expression {
  // ORDER EXPRESSION_KIND
  enum Kind : size_t { kJmespath = 0, kStarlark = 1, kSpecial = 2 };
  std::variant<std::string, std::string, special::Special> value;
  static constexpr auto union_form =
      record::external("Expression", "$jmespath", "$starlark", "$special");
  using random_guard_tag = ExpressionGuardTag;

  static Expression jmespath(std::string text) {
    return {decltype(value)(std::in_place_index<kJmespath>, std::move(text))};
  }
  static Expression starlark(std::string program) {
    return {decltype(value)(std::in_place_index<kStarlark>, std::move(program))};
  }
  static Expression special(special::Special s) {
    return {decltype(value)(std::in_place_index<kSpecial>, s)};
  }
  Kind kind() const { return static_cast<Kind>(value.index()); }
  friend bool operator==(const Expression&, const Expression&) = default;
};

template <class T>
struct WithExpression {
  std::variant<Expression, T> value;
  static constexpr auto union_form = record::untagged<2>("WithExpression");
  using random_guard_tag = SlotGuardTag;

  static WithExpression literal(T v) {
    return {std::variant<Expression, T>(std::in_place_index<1>, std::move(v))};
  }
  static WithExpression expression(Expression e) {
    return {std::variant<Expression, T>(std::in_place_index<0>, std::move(e))};
  }
  bool is_expression() const { return value.index() == 0; }
  friend bool operator==(const WithExpression&, const WithExpression&) = default;
};

template <class T>
class OneOrMany {
 public:
  static OneOrMany one(T v) {
    return OneOrMany(std::variant<T, std::vector<T>>(std::in_place_index<0>, std::move(v)));
  }
  static OneOrMany many(std::vector<T> vs) {
    return OneOrMany(std::variant<T, std::vector<T>>(std::in_place_index<1>, std::move(vs)));
  }
  bool is_one() const { return v_.index() == 0; }
  T& one() { return std::get<0>(v_); }
  std::vector<T>& many() { return std::get<1>(v_); }
  // Appends the value(s) to `out` in order: how list slots splice results.
  void append_to(std::vector<T>& out) && {
    if (is_one()) {
      out.push_back(std::move(one()));
    } else {
      for (auto& v : many()) out.push_back(std::move(v));
    }
  }

 private:
  explicit OneOrMany(std::variant<T, std::vector<T>> v) : v_(std::move(v)) {}
  std::variant<T, std::vector<T>> v_;
};

}  // namespace functions::expression::expression

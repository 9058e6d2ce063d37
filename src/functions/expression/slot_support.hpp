// Helpers for records whose fields are expression slots (WithExpression<T>).
//
// OptionalSlot<T>: the field policy of a slot whose literal is optional
// (WithExpression<std::optional<T>>): read and written as the slot, and left
// out when written while it holds the literal absent value. Pair it with
// with_default() and a member initialised to absent_literal<T>() so that a
// missing key (or missing trailing sequence value) reads as that value.
#pragma once

#include <optional>
#include <utility>

#include "lib/record/record.hpp"
#include "src/functions/expression/expression.hpp"

namespace functions::expression::slot_support {

using expression::WithExpression;

template <class T>
WithExpression<std::optional<T>> absent_literal() {
  return WithExpression<std::optional<T>>::literal(std::nullopt);
}

template <class T>
bool is_absent_literal(const WithExpression<std::optional<T>>& slot) {
  return !slot.is_expression() && !std::get<1>(slot.value).has_value();
}

template <class T>
struct OptionalSlot {
  using Slot = WithExpression<std::optional<T>>;
  static record::Result<Slot> read(record::Source& s) { return record::Traits<Slot>::read(s); }
  static void write(const Slot& v, record::Sink& s) { record::Traits<Slot>::write(v, s); }
  static bool skip(const Slot& v) { return is_absent_literal(v); }
};

}  // namespace functions::expression::slot_support

// Input value expressions: input value trees whose object entries and array
// items are slots (an expression or a literal tree), compiled against the
// expression context into plain input values; and the answers of input
// values to the "input", "input_items_optional_context_split" and
// "input_items_optional_context_merge" specials.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/rich_content_part.hpp"
#include "src/functions/expression/compile.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::expression::input_value {

struct InputValueExpression {
  using Slot = expression::WithExpression<InputValueExpression>;
  using Object = record::Map<Slot>;
  using Array = std::vector<Slot>;
  using Kind = InputValue::Kind;  // the same seven kinds, in the same order

  // The content part is boxed: held inline it would widen every value of the
  // tree several times over.
  std::variant<record::Box<agent::completions::message::rich_content::RichContentPart>, Object,
               Array, std::string, int64_t, double, bool>
      value;
  static constexpr auto union_form = record::untagged<7>("InputValueExpression");

  Kind kind() const { return static_cast<Kind>(value.index()); }

  // The literal tree of a value: every entry and item a literal slot.
  static InputValueExpression literal(const InputValue& v);
  // Compiles the tree; the first failure ends it.
  error::Result<InputValue> compile(const params::Params& params) &&;
  // Compiles a slot: its one value-expression tree (an expression's result
  // may still hold expressions), compiled in turn.
  static error::Result<InputValue> compile_slot(Slot slot, const params::Params& params);
  static rng::BuildResult<InputValueExpression> random(rng::Unstructured& u);
};

// The merged object of "input_items_optional_context_merge" and the list of
// "input_items_optional_context_split"; nullopt when the input does not fit.
std::optional<InputValue> context_merge(const InputValue& input);
std::optional<std::vector<InputValue>> context_split(const InputValue& input);

}  // namespace functions::expression::input_value

namespace functions::expression::expression {

template <>
struct FromSpecial<input_value::InputValue> {
  static error::Result<input_value::InputValue> from_special(special::Special s,
                                                             const Params& params);
};
template <>
struct FromSpecial<std::vector<input_value::InputValue>> {
  static error::Result<std::vector<input_value::InputValue>> from_special(special::Special s,
                                                                          const Params& params);
};
template <>
struct FromSpecial<input_value::InputValueExpression> {
  static error::Result<input_value::InputValueExpression> from_special(special::Special s,
                                                                       const Params& params);
};

}  // namespace functions::expression::expression

namespace functions::expression::starlark {

template <>
struct FromStarlark<input_value::InputValue> {
  static error::Result<input_value::InputValue> convert(::starlark::Value v);
};
template <>
struct FromStarlark<input_value::InputValueExpression> {
  static error::Result<input_value::InputValueExpression> convert(::starlark::Value v);
};

}  // namespace functions::expression::starlark

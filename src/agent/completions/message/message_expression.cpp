// Compilation, copies and random draws of message expressions.
#include "src/agent/completions/message/message_expression.hpp"

#include "src/agent/completions/message/assistant_message_starlark.hpp"
#include "src/functions/expression/compile_record.hpp"

namespace agent::completions::message {

using functions::expression::expression::compile_record;
// compile_record dispatches on the held role and compiles that kind's expression into the matching
// Message alternative.
functions::expression::error::Result<Message> MessageExpression::compile(
    const functions::expression::params::Params& params) && {
  return compile_record<Message>(std::move(*this), params);
}

// Index 0 of a slot's variant is its expression and index 1 its literal message expression, copied
// through clone; the output keeps the input's order and length.
std::vector<MessageExpression::Slot> clone_slots(
    const std::vector<MessageExpression::Slot>& slots) {
  std::vector<MessageExpression::Slot> out;
  out.reserve(slots.size());
  for (const MessageExpression::Slot& slot : slots) {
    if (slot.is_expression()) {
      out.push_back(MessageExpression::Slot::expression(std::get<0>(slot.value)));
    } else {
      out.push_back(MessageExpression::Slot::literal(std::get<1>(slot.value).clone()));
    }
  }
  return out;
}

}  // namespace agent::completions::message

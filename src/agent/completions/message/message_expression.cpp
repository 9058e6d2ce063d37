// Compilation, copies and random draws of message expressions.
#include "src/agent/completions/message/message_expression.hpp"

#include "lib/record/random.hpp"
#include "src/agent/completions/message/assistant_message_starlark.hpp"
#include "src/functions/expression/compile.hpp"

namespace agent::completions::message {
namespace {

template <class Out, class In>
functions::expression::error::Result<Message> wrap(In r) {
  if (!r.ok()) return base::err(std::move(r).error());
  return Message{decltype(Message::value)(std::in_place_type<Out>, std::move(r).value())};
}

}  // namespace

functions::expression::error::Result<Message> MessageExpression::compile(
    const functions::expression::params::Params& params) && {
  switch (role()) {
    case Role::kDeveloper:
      return wrap<developer_message::DeveloperMessage>(
          std::get<developer_message::DeveloperMessageExpression>(std::move(value))
              .compile(params));
    case Role::kSystem:
      return wrap<system_message::SystemMessage>(
          std::get<system_message::SystemMessageExpression>(std::move(value)).compile(params));
    case Role::kUser:
      return wrap<user_message::UserMessage>(
          std::get<user_message::UserMessageExpression>(std::move(value)).compile(params));
    case Role::kAssistant:
      return wrap<assistant_message::AssistantMessage>(
          std::get<assistant_message::AssistantMessageExpression>(std::move(value))
              .compile(params));
    case Role::kTool:
      return wrap<tool_message::ToolMessage>(
          std::get<tool_message::ToolMessageExpression>(std::move(value)).compile(params));
  }
  QUORUM_FAULT("MessageExpression::compile: role out of range");
}

rng::BuildResult<MessageExpression> MessageExpression::random(rng::Unstructured& u) {
  return record::random_from_table<MessageExpression>(u);
}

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

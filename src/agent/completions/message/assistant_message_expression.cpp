#include "src/agent/completions/message/assistant_message_expression.hpp"

#include "lib/record/random.hpp"

namespace agent::completions::message::assistant_message {
rng::BuildResult<AssistantToolCallFunctionExpression> AssistantToolCallFunctionExpression::random(
    rng::Unstructured& u) {
  return record::random_from_table<AssistantToolCallFunctionExpression>(u);
}

rng::BuildResult<AssistantToolCallExpression> AssistantToolCallExpression::random(
    rng::Unstructured& u) {
  return record::random_from_table<AssistantToolCallExpression>(u);
}

rng::BuildResult<AssistantMessageExpression> AssistantMessageExpression::random(
    rng::Unstructured& u) {
  return record::random_from_table<AssistantMessageExpression>(u);
}

}  // namespace agent::completions::message::assistant_message

template struct record::Traits<agent::completions::message::assistant_message::AssistantToolCallFunctionExpression>;
template struct record::Traits<agent::completions::message::assistant_message::AssistantToolCallExpression>;
template struct record::Traits<agent::completions::message::assistant_message::AssistantMessageExpression>;

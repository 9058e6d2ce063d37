#include "src/agent/completions/message/assistant_message_expression.hpp"

#include "src/functions/expression/expression_random.hpp"

namespace agent::completions::message::assistant_message {
namespace {

using functions::expression::expression::random_slot;
using slot_support::random_optional_string_slot;
using slot_support::random_string_slot;

}  // namespace

rng::BuildResult<AssistantToolCallFunctionExpression> AssistantToolCallFunctionExpression::random(
    rng::Unstructured& u) {
  AssistantToolCallFunctionExpression out;
  QUORUM_TRY(out.name, random_string_slot(u));
  QUORUM_TRY(out.arguments, random_string_slot(u));
  return out;
}

rng::BuildResult<AssistantToolCallExpression> AssistantToolCallExpression::random(
    rng::Unstructured& u) {
  (void)u.choose(1);
  Function f;
  QUORUM_TRY(f.id, random_string_slot(u));
  QUORUM_TRY(f.function, random_slot<AssistantToolCallFunctionExpression>(
                             u, &AssistantToolCallFunctionExpression::random));
  return AssistantToolCallExpression{std::move(f)};
}

rng::BuildResult<AssistantMessageExpression> AssistantMessageExpression::random(
    rng::Unstructured& u) {
  AssistantMessageExpression out;
  QUORUM_TRY(out.content, random_slot<std::optional<rich_content::RichContentExpression>>(
                              u, [](rng::Unstructured& v) {
                                return v.optional(&rich_content::RichContentExpression::random);
                              }));
  QUORUM_TRY(out.name, random_optional_string_slot(u));
  QUORUM_TRY(out.refusal, random_optional_string_slot(u));
  QUORUM_TRY(out.tool_calls, random_slot<std::optional<ToolCallSlots>>(u, [](rng::Unstructured& v) {
               return v.optional([](rng::Unstructured& w) {
                 return w.list([](rng::Unstructured& x) {
                   return random_slot<AssistantToolCallExpression>(
                       x, &AssistantToolCallExpression::random);
                 });
               });
             }));
  QUORUM_TRY(out.reasoning, random_optional_string_slot(u));
  return out;
}

}  // namespace agent::completions::message::assistant_message

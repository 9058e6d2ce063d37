// Compilation of assistant message expressions against the expression context.
#include "src/agent/completions/message/assistant_message_expression.hpp"
#include "src/agent/completions/message/assistant_message_starlark.hpp"
#include "src/functions/expression/compile.hpp"

namespace agent::completions::message::assistant_message {
namespace {

using functions::expression::error::Result;
using functions::expression::expression::compile_one;
using functions::expression::expression::compile_one_or_many;
using functions::expression::params::Params;

}  // namespace

Result<AssistantToolCallFunction> AssistantToolCallFunctionExpression::compile(
    const Params& params) && {
  AssistantToolCallFunction out;
  QUORUM_TRY(out.name, compile_one<std::string>(std::move(name), params));
  QUORUM_TRY(out.arguments, compile_one<std::string>(std::move(arguments), params));
  return out;
}

Result<AssistantToolCall> AssistantToolCallExpression::compile(const Params& params) && {
  Function& f = std::get<Function>(value);
  AssistantToolCall::Function out;
  QUORUM_TRY(out.id, compile_one<std::string>(std::move(f.id), params));
  QUORUM_TRY(AssistantToolCallFunctionExpression function,
             compile_one<AssistantToolCallFunctionExpression>(std::move(f.function), params));
  QUORUM_TRY(out.function, std::move(function).compile(params));
  return AssistantToolCall{std::move(out)};
}

Result<AssistantMessage> AssistantMessageExpression::compile(const Params& params) && {
  using rich_content::RichContentExpression;
  AssistantMessage out;
  QUORUM_TRY(std::optional<RichContentExpression> body,
             compile_one<std::optional<RichContentExpression>>(std::move(content), params));
  if (body) {
    QUORUM_TRY(out.content, std::move(*body).compile(params));
  }
  QUORUM_TRY(out.name, compile_one<std::optional<std::string>>(std::move(name), params));
  QUORUM_TRY(out.refusal, compile_one<std::optional<std::string>>(std::move(refusal), params));
  QUORUM_TRY(std::optional<ToolCallSlots> slots,
             compile_one<std::optional<ToolCallSlots>>(std::move(tool_calls), params));
  if (slots) {
    std::vector<AssistantToolCall> calls;
    calls.reserve(slots->size());
    std::vector<AssistantToolCallExpression> produced;
    for (ToolCallSlot& slot : *slots) {
      auto r = compile_one_or_many<AssistantToolCallExpression>(std::move(slot), params);
      if (!r.ok()) return base::err(std::move(r).error());
      produced.clear();
      std::move(r.value()).append_to(produced);
      for (AssistantToolCallExpression& call : produced) {
        QUORUM_TRY(AssistantToolCall compiled, std::move(call).compile(params));
        calls.push_back(std::move(compiled));
      }
    }
    out.tool_calls = std::move(calls);
  }
  QUORUM_TRY(out.reasoning, compile_one<std::optional<std::string>>(std::move(reasoning), params));
  return out;
}

}  // namespace agent::completions::message::assistant_message

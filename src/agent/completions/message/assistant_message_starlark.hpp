// Conversions of Starlark values into the tool-call records and the assistant
// message expression, for "$starlark" expressions in their slots. Dicts are
// scanned in order as in rich_content_starlark.hpp ("<Record>: expected
// string key"); every slot a conversion fills is a literal.
//
// AssistantToolCallFunction: "name" then "arguments" required ("...: missing
// name" tested first); the scan ends once both are held.
// AssistantToolCall: "id" (missing: the empty text) and "function" (missing:
// "AssistantToolCall: missing function"); "type" is not read.
// AssistantMessageExpression: "content" (a string, else a list of parts),
// "name", "refusal", "tool_calls" (a list of tool calls), "reasoning"; a
// missing key or None is the literal absent value; other keys (the "role" of
// a chat message included) are passed over.
#pragma once

#include "src/agent/completions/message/assistant_message_expression.hpp"
#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/functions/expression/starlark/eval.hpp"

namespace functions::expression::starlark {

namespace am = agent::completions::message::assistant_message;

template <>
struct FromStarlark<am::AssistantToolCall> {
  static error::Result<am::AssistantToolCall> convert(::starlark::Value v);
};
template <>
struct FromStarlark<am::AssistantToolCallFunctionExpression> {
  static error::Result<am::AssistantToolCallFunctionExpression> convert(::starlark::Value v);
};
template <>
struct FromStarlark<am::AssistantToolCallExpression> {
  static error::Result<am::AssistantToolCallExpression> convert(::starlark::Value v);
};
}  // namespace functions::expression::starlark

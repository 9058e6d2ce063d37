/*
 * Builds the row tables that read Starlark dicts into the tool-call records and the assistant
 * message expression, and the FromStarlark conversions built on those reads. The tool-call
 * expression conversions first read a plain record through its rows and then wrap every field as a
 * literal slot, so a Starlark value never yields an expression slot here. The function and
 * tool-call tables end the dict scan once all rows are held; the message rows are built without
 * that argument.
 */
#include "src/agent/completions/message/assistant_message_starlark.hpp"

#include <string>

#include "lib/starlark/value.hpp"
#include "src/functions/expression/starlark/read_rows.hpp"

namespace functions::expression::starlark {
namespace {

// Both keys are required, so a dict lacking either fails the read instead of taking the empty
// text.
constexpr Row<am::AssistantToolCallFunction> kFunctionRows[] = {
    row<&am::AssistantToolCallFunction::name>("name", Missing::kFails),
    row<&am::AssistantToolCallFunction::arguments>("arguments", Missing::kFails),
};
// "type" is not read: a tool call has one kind.
constexpr Row<am::AssistantToolCall::Function> kToolCallRows[] = {
    row<&am::AssistantToolCall::Function::id>("id"),
    row<&am::AssistantToolCall::Function::function>("function", Missing::kFails),
};
// A missing key or None is the literal absent value; other keys (the "role"
// of a chat message included) are passed over.
constexpr Row<am::AssistantMessageExpression> kMessageRows[] = {
    row<&am::AssistantMessageExpression::content>("content"),
    row<&am::AssistantMessageExpression::name>("name"),
    row<&am::AssistantMessageExpression::refusal>("refusal"),
    row<&am::AssistantMessageExpression::tool_calls>("tool_calls"),
    row<&am::AssistantMessageExpression::reasoning>("reasoning"),
};

}  // namespace
}  // namespace functions::expression::starlark

namespace agent::completions::message::assistant_message {

namespace sl = functions::expression::starlark;
// kOnceAllHeld stops the scan after name and arguments are both found, so keys after them are not
// examined.
const sl::Rows<AssistantToolCallFunction> AssistantToolCallFunction::starlark_rows =
    sl::rows<AssistantToolCallFunction>("AssistantToolCallFunction", sl::kFunctionRows,
                                        sl::EarlyEnd::kOnceAllHeld);
// Registered under "AssistantToolCall", the name its error texts carry, rather than the nested
// record name.
const sl::Rows<AssistantToolCall::Function> AssistantToolCall::Function::starlark_rows =
    sl::rows<AssistantToolCall::Function>("AssistantToolCall", sl::kToolCallRows,
                                          sl::EarlyEnd::kOnceAllHeld);
const sl::Rows<AssistantMessageExpression> AssistantMessageExpression::starlark_rows =
    sl::rows<AssistantMessageExpression>("AssistantMessageExpression", sl::kMessageRows);

}  // namespace agent::completions::message::assistant_message

namespace functions::expression::starlark {

error::Result<am::AssistantToolCall> FromStarlark<am::AssistantToolCall>::convert(
    ::starlark::Value v) {
  // Reads the Function variant's dict and wraps it as the union's only alternative; a read error
  // is forwarded unchanged.
  auto call = from_starlark<am::AssistantToolCall::Function>(v);
  if (!call.ok()) return base::err(std::move(call).error());
  return am::AssistantToolCall{std::move(call).value()};
}

error::Result<am::AssistantToolCallFunctionExpression>
FromStarlark<am::AssistantToolCallFunctionExpression>::convert(::starlark::Value v) {
  using Out = am::AssistantToolCallFunctionExpression;
  auto f = from_starlark<am::AssistantToolCallFunction>(v);
  if (!f.ok()) return base::err(std::move(f).error());
  // The texts are moved out of the read result, which is not used again.
  return Out{am::Slot<std::string>::literal(std::move(f.value().name)),
             am::Slot<std::string>::literal(std::move(f.value().arguments))};
}

error::Result<am::AssistantToolCallExpression>
FromStarlark<am::AssistantToolCallExpression>::convert(::starlark::Value v) {
  using Out = am::AssistantToolCallExpression;
  auto call = from_starlark<am::AssistantToolCall>(v);
  if (!call.ok()) return base::err(std::move(call).error());
  // std::get cannot throw here because Function is the variant's only alternative.
  auto& f = std::get<am::AssistantToolCall::Function>(call.value().value);
  // The nested function becomes a literal slot holding literal name and arguments slots: {"id":
  // "c1", "function": {"name": "f", "arguments": "{}"}} gives literals "c1", "f" and "{}".
  Out::Function out{am::Slot<std::string>::literal(std::move(f.id)),
                    am::Slot<am::AssistantToolCallFunctionExpression>::literal(
                        {am::Slot<std::string>::literal(std::move(f.function.name)),
                         am::Slot<std::string>::literal(std::move(f.function.arguments))})};
  return Out{std::move(out)};
}

}  // namespace functions::expression::starlark

// ToolMessageExpression: the expression form of ToolMessage: {content: a slot
// of RichContentExpression, required; tool_call_id: a slot of a text,
// required}.
//
// Compilation: content (exactly one content, then RichContentExpression::
// compile), then tool_call_id (exactly one text); the first error ends it.
//
// Starlark: a dict, scanned in order until both "content" (converted as
// RichContentExpression) and "tool_call_id" (a text; None fails with
// "expected string") are held, so keys after that point are never looked
// at; before it, a key that is not a string fails with
// "ToolMessageExpression: expected string key". Then no "content" fails with
// "ToolMessageExpression: missing content", else no "tool_call_id" with
// "ToolMessageExpression: missing tool_call_id"; not a dict, with
// "ToolMessageExpression: expected dict". Every slot it fills is a literal.
//
// A plain value; copies are deep.
#pragma once

#include <string>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/agent/completions/message/tool_message.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace agent::completions::message::tool_message {

struct ToolMessageExpression {
  template <class T>
  using Slot = functions::expression::expression::WithExpression<T>;

  Slot<rich_content::RichContentExpression> content;
  Slot<std::string> tool_call_id;

  static constexpr std::string_view record_name = "ToolMessageExpression";
  static constexpr auto fields =
      record::fields(record::field<&ToolMessageExpression::content>("content"),
                     record::field<&ToolMessageExpression::tool_call_id>("tool_call_id"));

  // Consumes the expression.
  functions::expression::error::Result<ToolMessage> compile(
      const functions::expression::params::Params& params) &&;

  // How a Starlark program's dict becomes one (message_starlark.cpp).
  static const functions::expression::starlark::Rows<ToolMessageExpression> starlark_rows;

  friend bool operator==(const ToolMessageExpression&, const ToolMessageExpression&) = default;
};

}  // namespace agent::completions::message::tool_message

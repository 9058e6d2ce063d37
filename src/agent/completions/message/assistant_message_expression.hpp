// The expression forms of the assistant turn: every field a slot
// (WithExpression) holding an expression or a literal.
//
// AssistantMessageExpression {content, name, refusal, tool_calls, reasoning}:
// each slot's literal is optional; a missing key, null, or a missing trailing
// value of the list form is the literal absent value, which the writer leaves
// out (an expression slot is always written, whatever it would yield).
// `tool_calls` is a slot of an optional list of tool-call slots.
// AssistantToolCallExpression: tagged "type": "function", {id, function},
// both required slots. AssistantToolCallFunctionExpression {name, arguments},
// both required string slots.
//
// Compilation gives the plain records, slot by slot in declared order (a
// message's content through RichContentExpression::compile; each tool-call
// slot yields one or several tool calls, spliced in order); the first error
// ends it. Nothing is canonicalised.
//
// Plain values; copies are deep.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/assistant_message.hpp"
#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/slot_support.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace functions::expression::params {
struct Params;
}

namespace agent::completions::message::assistant_message {

template <class T>
using Slot = functions::expression::expression::WithExpression<T>;

struct AssistantToolCallFunctionExpression {
  Slot<std::string> name;
  Slot<std::string> arguments;

  static constexpr std::string_view record_name = "AssistantToolCallFunctionExpression";
  static constexpr bool positional_from_python = true;
  static constexpr auto fields =
      record::fields(record::field<&AssistantToolCallFunctionExpression::name>("name"),
                     record::field<&AssistantToolCallFunctionExpression::arguments>("arguments"));

  // name, then arguments, each exactly one string. Consumes the expression.
  functions::expression::error::Result<AssistantToolCallFunction> compile(
      const functions::expression::params::Params& params) &&;

  friend bool operator==(const AssistantToolCallFunctionExpression&,
                         const AssistantToolCallFunctionExpression&) = default;
};

struct AssistantToolCallExpression {
  struct Function {
    Slot<std::string> id;
    Slot<AssistantToolCallFunctionExpression> function;

    static constexpr std::string_view record_name = "AssistantToolCallExpression::Function";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&Function::id>("id"),
                                                  record::field<&Function::function>("function"));
    friend bool operator==(const Function&, const Function&) = default;
  };

  std::variant<Function> value;
  // Tags are matched as text, bytes or position numbers from every source.
  static constexpr bool tag_identifiers_from_python = true;
  static constexpr auto union_form =
      record::tagged("type", "AssistantToolCallExpression", "function");

  // id, then function (exactly one each), then the function's own fields.
  // Consumes the expression.
  functions::expression::error::Result<AssistantToolCall> compile(
      const functions::expression::params::Params& params) &&;

  friend bool operator==(const AssistantToolCallExpression&,
                         const AssistantToolCallExpression&) = default;
};

struct AssistantMessageExpression {
  using ToolCallSlot = Slot<AssistantToolCallExpression>;
  using ToolCallSlots = std::vector<ToolCallSlot>;
  template <class T>
  using OptionalSlot = functions::expression::slot_support::OptionalSlot<T>;

  Slot<std::optional<rich_content::RichContentExpression>> content =
      functions::expression::slot_support::absent_literal<rich_content::RichContentExpression>();
  Slot<std::optional<std::string>> name =
      functions::expression::slot_support::absent_literal<std::string>();
  Slot<std::optional<std::string>> refusal =
      functions::expression::slot_support::absent_literal<std::string>();
  Slot<std::optional<ToolCallSlots>> tool_calls =
      functions::expression::slot_support::absent_literal<ToolCallSlots>();
  Slot<std::optional<std::string>> reasoning =
      functions::expression::slot_support::absent_literal<std::string>();

  static constexpr std::string_view record_name = "AssistantMessageExpression";
  static constexpr bool positional_from_python = true;
  static constexpr auto fields = record::fields(
      record::field<&AssistantMessageExpression::content,
                    OptionalSlot<rich_content::RichContentExpression>>("content")
          .with_default(),
      record::field<&AssistantMessageExpression::name, OptionalSlot<std::string>>("name")
          .with_default(),
      record::field<&AssistantMessageExpression::refusal, OptionalSlot<std::string>>("refusal")
          .with_default(),
      record::field<&AssistantMessageExpression::tool_calls, OptionalSlot<ToolCallSlots>>(
          "tool_calls")
          .with_default(),
      record::field<&AssistantMessageExpression::reasoning, OptionalSlot<std::string>>("reasoning")
          .with_default());

  // content, name, refusal, tool_calls (the list, then slot by slot),
  // reasoning; the first error is returned and later slots are not
  // evaluated. Consumes the expression.
  functions::expression::error::Result<AssistantMessage> compile(
      const functions::expression::params::Params& params) &&;

  // How a Starlark program's dict becomes one (assistant_message_starlark.cpp).
  static const functions::expression::starlark::Rows<AssistantMessageExpression> starlark_rows;

  friend bool operator==(const AssistantMessageExpression&,
                         const AssistantMessageExpression&) = default;
};

}  // namespace agent::completions::message::assistant_message

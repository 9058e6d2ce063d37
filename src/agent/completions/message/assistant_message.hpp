// The assistant turn and its tool calls, complete and streamed.
//
// Complete records: AssistantMessage {content?, name?, refusal?, tool_calls?,
// reasoning?}; AssistantToolCall, a union tagged by "type" with the single
// variant "function" {id, function}; AssistantToolCallFunction {name,
// arguments}. Streamed fragments: AssistantToolCallDelta {index, type?, id?,
// function?} with AssistantToolCallFunctionDelta {name?, arguments?}.
//
// Every record reads from a map or, also from Python, from the list of its
// field values in declared order; writers keep the declared order and leave
// absent fields out. An assistant message never stands alone: the chat
// message union (role "assistant") writes the role first and hands the rest
// of the object to this reader. Fragments are written to Python only.
//
// Plain values owning their texts and lists; copies are deep. The arguments
// of a tool call are one text, never parsed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/rich_content.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace agent::completions::message::assistant_message {

struct AssistantToolCallFunction {
  std::string name;
  std::string arguments;

  static constexpr std::string_view record_name = "AssistantToolCallFunction";
  static constexpr bool positional_from_python = true;
  static constexpr auto fields =
      record::fields(record::field<&AssistantToolCallFunction::name>("name"),
                     record::field<&AssistantToolCallFunction::arguments>("arguments"));

  // How a Starlark program's dict becomes one (assistant_message_starlark.cpp).
  static const functions::expression::starlark::Rows<AssistantToolCallFunction> starlark_rows;
  friend bool operator==(const AssistantToolCallFunction&,
                         const AssistantToolCallFunction&) = default;
};

struct AssistantToolCallDelta;

struct AssistantToolCall {
  struct Function {
    std::string id;
    AssistantToolCallFunction function;

    static constexpr std::string_view record_name = "AssistantToolCall::Function";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&Function::id>("id"),
                                                  record::field<&Function::function>("function"));

    // How a Starlark program's dict becomes one (assistant_message_starlark.cpp; named
    // "AssistantToolCall").
    static const functions::expression::starlark::Rows<Function> starlark_rows;
    friend bool operator==(const Function&, const Function&) = default;
  };

  std::variant<Function> value;
  // Tags are matched as text, bytes or position numbers from every source.
  static constexpr bool tag_identifiers_from_python = true;
  static constexpr auto union_form = record::tagged("type", "AssistantToolCall", "function");

  static AssistantToolCall function_call(std::string id, std::string name, std::string arguments) {
    return {Function{std::move(id), {std::move(name), std::move(arguments)}}};
  }
  const Function& function() const { return std::get<Function>(value); }

  // Completes a merged fragment: its id, function name and arguments, each
  // the empty text when absent; `index` and `type` are dropped. Moves the
  // texts out of the fragment.
  static AssistantToolCall from(AssistantToolCallDelta delta);

  friend bool operator==(const AssistantToolCall&, const AssistantToolCall&) = default;
};

struct AssistantMessage {
  std::optional<rich_content::RichContent> content;
  std::optional<std::string> name;
  std::optional<std::string> refusal;
  std::optional<std::vector<AssistantToolCall>> tool_calls;
  std::optional<std::string> reasoning;

  static constexpr std::string_view record_name = "AssistantMessage";
  static constexpr bool positional_from_python = true;
  static constexpr auto fields =
      record::fields(record::field<&AssistantMessage::content>("content"),
                     record::field<&AssistantMessage::name>("name"),
                     record::field<&AssistantMessage::refusal>("refusal"),
                     record::field<&AssistantMessage::tool_calls>("tool_calls"),
                     record::field<&AssistantMessage::reasoning>("reasoning"));

  // Canonical form, in place: content prepared and dropped when then empty;
  // an empty name, refusal or reasoning dropped; tool calls whose id, name
  // and arguments are all empty removed (the rest keep their order), and an
  // emptied list dropped.
  void prepare();

  friend bool operator==(const AssistantMessage&, const AssistantMessage&) = default;
};

struct AssistantToolCallFunctionDelta {
  std::optional<std::string> name;
  std::optional<std::string> arguments;

  static constexpr std::string_view record_name = "AssistantToolCallFunctionDelta";
  static constexpr bool positional_from_python = true;
  static constexpr auto fields =
      record::fields(record::field<&AssistantToolCallFunctionDelta::name>("name"),
                     record::field<&AssistantToolCallFunctionDelta::arguments>("arguments"));

  // Merges a later function part: a name is taken only while absent here;
  // arguments are taken while absent here, else appended with no separator.
  void push(const AssistantToolCallFunctionDelta& later);

  friend bool operator==(const AssistantToolCallFunctionDelta&,
                         const AssistantToolCallFunctionDelta&) = default;
};

struct AssistantToolCallDelta {
  uint64_t index = 0;
  std::optional<record::Tag<"function">> type;  // a fragment's one type
  std::optional<std::string> id;
  std::optional<AssistantToolCallFunctionDelta> function;

  static constexpr std::string_view record_name = "AssistantToolCallDelta";
  static constexpr bool positional_from_python = true;
  static constexpr auto fields =
      record::fields(record::field<&AssistantToolCallDelta::index>("index"),
                     record::field<&AssistantToolCallDelta::type>("type"),
                     record::field<&AssistantToolCallDelta::id>("id"),
                     record::field<&AssistantToolCallDelta::function>("function"));

  // Merges a later fragment of the same tool call (the caller pairs them by
  // index; `index` is neither compared nor changed): type and id are taken
  // only while absent here; a function part is copied while absent here and
  // otherwise merged by AssistantToolCallFunctionDelta::push.
  void push(const AssistantToolCallDelta& later);

  friend bool operator==(const AssistantToolCallDelta&, const AssistantToolCallDelta&) = default;
};

}  // namespace agent::completions::message::assistant_message

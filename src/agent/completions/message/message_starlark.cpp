// Conversions of Starlark values into message expressions and text-only
// content, for "$starlark" expressions in their slots. Every slot a
// conversion fills is a literal, so nothing converted is evaluated again.
#include <optional>
#include <string>
#include <string_view>

#include "lib/starlark/value.hpp"
#include "src/agent/completions/message/assistant_message_starlark.hpp"
#include "src/agent/completions/message/message_expression.hpp"
#include "src/agent/completions/message/rich_content/rich_content_starlark.hpp"
#include "src/agent/completions/message/simple_content_expression.hpp"
#include "src/functions/expression/starlark/dict_reading.hpp"
#include "src/functions/expression/starlark/read_rows.hpp"

namespace functions::expression::starlark {
namespace {

using dict_reading::fail;
using dict_reading::lookup;

namespace msg = agent::completions::message;
namespace sc = agent::completions::message::simple_content;

// The row table shared by developer, system and user expressions. It is a template so that each
// record type gets member pointers of its own type. `content` must be present; `name` sets no
// Missing rule.
template <class T>
constexpr Row<T> kNamedRows[] = {
    row<&T::content>("content", Missing::kFails),
    row<&T::name>("name"),
};
// For tool messages, `content` and `tool_call_id` both must be present, so a dict lacking either
// one fails.
constexpr Row<msg::tool_message::ToolMessageExpression> kToolRows[] = {
    row<&msg::tool_message::ToolMessageExpression::content>("content", Missing::kFails),
    row<&msg::tool_message::ToolMessageExpression::tool_call_id>("tool_call_id", Missing::kFails),
};

}  // namespace
}  // namespace functions::expression::starlark

// The role records without a role key: the message conversion below has read
// it. Other keys are passed over.
namespace agent::completions::message {

namespace sl = functions::expression::starlark;
// The three named roles reuse the same shared table and differ only in the record name passed
// alongside it.
const sl::Rows<developer_message::DeveloperMessageExpression>
    developer_message::DeveloperMessageExpression::starlark_rows =
        sl::rows<developer_message::DeveloperMessageExpression>(
            "DeveloperMessageExpression",
            sl::kNamedRows<developer_message::DeveloperMessageExpression>);
const sl::Rows<system_message::SystemMessageExpression>
    system_message::SystemMessageExpression::starlark_rows =
        sl::rows<system_message::SystemMessageExpression>(
            "SystemMessageExpression", sl::kNamedRows<system_message::SystemMessageExpression>);
const sl::Rows<user_message::UserMessageExpression>
    user_message::UserMessageExpression::starlark_rows =
        sl::rows<user_message::UserMessageExpression>(
            "UserMessageExpression", sl::kNamedRows<user_message::UserMessageExpression>);
// The tool table is the only one here built with EarlyEnd::kOnceAllHeld.
const sl::Rows<tool_message::ToolMessageExpression>
    tool_message::ToolMessageExpression::starlark_rows =
        sl::rows<tool_message::ToolMessageExpression>("ToolMessageExpression", sl::kToolRows,
                                                      sl::EarlyEnd::kOnceAllHeld);

}  // namespace agent::completions::message

namespace functions::expression::starlark {

// Reads a text part from a dict. Only the "text" key is looked at. Its value goes through the
// string conversion, so {"text": "hi"} gives a text part "hi", and {"text": 3} fails with that
// conversion's own error.
error::Result<sc::SimpleContentPart> FromStarlark<sc::SimpleContentPart>::convert(
    ::starlark::Value v) {
  // A non-dict is rejected before any lookup, so as_dict is called only on dicts.
  if (!v.is_dict()) return fail<sc::SimpleContentPart>("SimpleContentPart: expected dict");
  auto text = lookup(v.as_dict(), "text");
  if (!text) return fail<sc::SimpleContentPart>("SimpleContentPart: missing text");
  auto r = from_starlark<std::string>(*text);
  // The string conversion's error is passed on unchanged rather than reworded.
  if (!r.ok()) return base::err(std::move(r).error());
  return sc::SimpleContentPart::text_part(std::move(r).value());
}

// Goes through the plain part first, so both conversions accept and reject the same inputs. The
// text then becomes a literal slot, which is never evaluated.
error::Result<sc::SimpleContentPartExpression>
FromStarlark<sc::SimpleContentPartExpression>::convert(::starlark::Value v) {
  auto part = from_starlark<sc::SimpleContentPart>(v);
  if (!part.ok()) return base::err(std::move(part).error());
  return sc::SimpleContentPartExpression::literal(std::move(part.value().text()));
}

error::Result<sc::SimpleContentExpression> FromStarlark<sc::SimpleContentExpression>::convert(
    ::starlark::Value v) {
  // A string is taken whole as Text before the parts conversion is tried, so "abc" never reaches
  // the list reader.
  if (v.is_string()) return sc::SimpleContentExpression::text(std::string(v.str()));
  // Any non-string value, including a dict, is read as a list of parts; its error passes through.
  auto parts = from_starlark<sc::SimpleContentExpression::Parts>(v);
  if (!parts.ok()) return base::err(std::move(parts).error());
  return sc::SimpleContentExpression::parts(std::move(parts).value());
}

error::Result<msg::MessageExpression> FromStarlark<msg::MessageExpression>::convert(
    ::starlark::Value v) {
  using Out = msg::MessageExpression;
  using Role = Out::Role;
  // The whole dict is later handed to the chosen role's rows. Here only its shape and role are
  // checked.
  if (!v.is_dict()) return fail<Out>("MessageExpression: expected dict");
  auto role = lookup(v.as_dict(), "role");
  if (!role) return fail<Out>("MessageExpression: missing role");
  if (!role->is_string()) return fail<Out>("MessageExpression: expected string role");
  // Role is found by its position in union_form.names. The cast below relies on that list being in
  // Role order.
  const auto& names = Out::union_form.names;
  // names.size() means that no name matched. Casting it below falls through every case to the
  // unknown-role error.
  size_t index = names.size();
  for (size_t i = 0; i < names.size(); ++i) {
    // The loop does not stop at the first match, so a name listed twice resolves to its last
    // position.
    if (role->str() == names[i]) index = i;
  }
  // Passes an error through as it is. On success, the converted record is placed in the variant by
  // its own type, so each alternative needs its own distinct type.
  auto wrap = [](auto r) -> error::Result<Out> {
    if (!r.ok()) return base::err(std::move(r).error());
    using Variant = decltype(Out::value);
    using Alt = std::remove_cvref_t<decltype(r.value())>;
    return Out{Variant(std::in_place_type<Alt>, std::move(r).value())};
  };
  // For example, {"role": "tool", "content": "x"} picks the tool rows and then fails because
  // tool_call_id is missing.
  switch (static_cast<Role>(index)) {
    case Role::kDeveloper:
      return wrap(from_starlark<msg::developer_message::DeveloperMessageExpression>(v));
    case Role::kSystem:
      return wrap(from_starlark<msg::system_message::SystemMessageExpression>(v));
    case Role::kUser:
      return wrap(from_starlark<msg::user_message::UserMessageExpression>(v));
    case Role::kAssistant:
      return wrap(from_starlark<msg::assistant_message::AssistantMessageExpression>(v));
    case Role::kTool:
      return wrap(from_starlark<msg::tool_message::ToolMessageExpression>(v));
  }
  // Reached for a string role that matches no name, such as "bot".
  return fail<Out>("MessageExpression: unknown role: " + std::string(role->str()));
}

}  // namespace functions::expression::starlark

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

namespace functions::expression::starlark {
namespace {

using dict_reading::fail;
using dict_reading::into;
using dict_reading::into_slot;
using dict_reading::lookup;
using dict_reading::scan;

namespace msg = agent::completions::message;
namespace sc = agent::completions::message::simple_content;

// A role record with "content" (a slot of Content) and an optional "name":
// the developer, system and user message expressions.
template <class Record, class Content>
error::Result<Record> named_message(::starlark::Value v, std::string_view record) {
  const std::string prefix(record);
  if (!v.is_dict()) return fail<Record>(prefix + ": expected dict");
  Record out;
  bool have_content = false;
  auto st = scan(
      v.as_dict(), record,
      [&](std::string_view key, ::starlark::Value value) -> error::Result<base::Unit> {
        if (key == "content") {
          have_content = true;
          return into_slot<Content>(value, out.content);
        }
        if (key == "name") return into_slot<std::optional<std::string>>(value, out.name);
        return base::Unit{};
      },
      [] { return false; });
  if (!st.ok()) return base::err(std::move(st).error());
  if (!have_content) return fail<Record>(prefix + ": missing content");
  return out;
}

}  // namespace

error::Result<sc::SimpleContentPart> FromStarlark<sc::SimpleContentPart>::convert(
    ::starlark::Value v) {
  if (!v.is_dict()) return fail<sc::SimpleContentPart>("SimpleContentPart: expected dict");
  auto text = lookup(v.as_dict(), "text");
  if (!text) return fail<sc::SimpleContentPart>("SimpleContentPart: missing text");
  auto r = from_starlark<std::string>(*text);
  if (!r.ok()) return base::err(std::move(r).error());
  return sc::SimpleContentPart::text_part(std::move(r).value());
}

error::Result<sc::SimpleContentPartExpression>
FromStarlark<sc::SimpleContentPartExpression>::convert(::starlark::Value v) {
  auto part = from_starlark<sc::SimpleContentPart>(v);
  if (!part.ok()) return base::err(std::move(part).error());
  return sc::SimpleContentPartExpression::literal(std::move(part.value().text()));
}

error::Result<sc::SimpleContentExpression> FromStarlark<sc::SimpleContentExpression>::convert(
    ::starlark::Value v) {
  if (v.is_string()) return sc::SimpleContentExpression::text(std::string(v.str()));
  auto parts = from_starlark<sc::SimpleContentExpression::Parts>(v);
  if (!parts.ok()) return base::err(std::move(parts).error());
  return sc::SimpleContentExpression::parts(std::move(parts).value());
}

error::Result<msg::developer_message::DeveloperMessageExpression>
FromStarlark<msg::developer_message::DeveloperMessageExpression>::convert(::starlark::Value v) {
  return named_message<msg::developer_message::DeveloperMessageExpression,
                       sc::SimpleContentExpression>(v, "DeveloperMessageExpression");
}

error::Result<msg::system_message::SystemMessageExpression>
FromStarlark<msg::system_message::SystemMessageExpression>::convert(::starlark::Value v) {
  return named_message<msg::system_message::SystemMessageExpression, sc::SimpleContentExpression>(
      v, "SystemMessageExpression");
}

error::Result<msg::user_message::UserMessageExpression>
FromStarlark<msg::user_message::UserMessageExpression>::convert(::starlark::Value v) {
  return named_message<msg::user_message::UserMessageExpression,
                       msg::rich_content::RichContentExpression>(v, "UserMessageExpression");
}

error::Result<msg::tool_message::ToolMessageExpression>
FromStarlark<msg::tool_message::ToolMessageExpression>::convert(::starlark::Value v) {
  using Out = msg::tool_message::ToolMessageExpression;
  if (!v.is_dict()) return fail<Out>("ToolMessageExpression: expected dict");
  Out out;
  bool have_content = false;
  bool have_id = false;
  auto st = scan(
      v.as_dict(), "ToolMessageExpression",
      [&](std::string_view key, ::starlark::Value value) -> error::Result<base::Unit> {
        if (key == "content") {
          have_content = true;
          return into_slot<msg::rich_content::RichContentExpression>(value, out.content);
        }
        if (key == "tool_call_id") {
          have_id = true;
          return into_slot<std::string>(value, out.tool_call_id);
        }
        return base::Unit{};
      },
      [&] { return have_content && have_id; });
  if (!st.ok()) return base::err(std::move(st).error());
  if (!have_content) return fail<Out>("ToolMessageExpression: missing content");
  if (!have_id) return fail<Out>("ToolMessageExpression: missing tool_call_id");
  return out;
}

error::Result<msg::MessageExpression> FromStarlark<msg::MessageExpression>::convert(
    ::starlark::Value v) {
  using Out = msg::MessageExpression;
  using Role = Out::Role;
  if (!v.is_dict()) return fail<Out>("MessageExpression: expected dict");
  auto role = lookup(v.as_dict(), "role");
  if (!role) return fail<Out>("MessageExpression: missing role");
  if (!role->is_string()) return fail<Out>("MessageExpression: expected string role");
  const auto& names = Out::union_form.names;
  size_t index = names.size();
  for (size_t i = 0; i < names.size(); ++i) {
    if (role->str() == names[i]) index = i;
  }
  auto wrap = [](auto r) -> error::Result<Out> {
    if (!r.ok()) return base::err(std::move(r).error());
    using Variant = decltype(Out::value);
    using Alt = std::remove_cvref_t<decltype(r.value())>;
    return Out{Variant(std::in_place_type<Alt>, std::move(r).value())};
  };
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
  return fail<Out>("MessageExpression: unknown role: " + std::string(role->str()));
}

}  // namespace functions::expression::starlark

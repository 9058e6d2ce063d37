#include "src/agent/completions/message/assistant_message_starlark.hpp"

#include <string>
#include <string_view>

#include "lib/starlark/value.hpp"
#include "src/functions/expression/starlark/dict_reading.hpp"

namespace functions::expression::starlark {
namespace {

using dict_reading::fail;
using dict_reading::into;
using dict_reading::scan;

}  // namespace

error::Result<am::AssistantToolCallFunction> FromStarlark<am::AssistantToolCallFunction>::convert(
    ::starlark::Value v) {
  using Out = am::AssistantToolCallFunction;
  if (!v.is_dict()) return fail<Out>("AssistantToolCallFunction: expected dict");
  Out out;
  bool have_name = false;
  bool have_arguments = false;
  auto st = scan(
      v.as_dict(), "AssistantToolCallFunction",
      [&](std::string_view key, ::starlark::Value value) -> error::Result<base::Unit> {
        if (key == "name") {
          have_name = true;
          return into(value, out.name);
        }
        if (key == "arguments") {
          have_arguments = true;
          return into(value, out.arguments);
        }
        return base::Unit{};
      },
      [&] { return have_name && have_arguments; });
  if (!st.ok()) return base::err(std::move(st).error());
  if (!have_name) return fail<Out>("AssistantToolCallFunction: missing name");
  if (!have_arguments) return fail<Out>("AssistantToolCallFunction: missing arguments");
  return out;
}

error::Result<am::AssistantToolCall> FromStarlark<am::AssistantToolCall>::convert(
    ::starlark::Value v) {
  using Out = am::AssistantToolCall;
  if (!v.is_dict()) return fail<Out>("AssistantToolCall: expected dict");
  am::AssistantToolCall::Function call;
  bool have_id = false;
  bool have_function = false;
  auto st = scan(
      v.as_dict(), "AssistantToolCall",
      [&](std::string_view key, ::starlark::Value value) -> error::Result<base::Unit> {
        if (key == "id") {
          have_id = true;
          return into(value, call.id);
        }
        if (key == "function") {
          have_function = true;
          return into(value, call.function);
        }
        return base::Unit{};
      },
      [&] { return have_id && have_function; });
  if (!st.ok()) return base::err(std::move(st).error());
  if (!have_function) return fail<Out>("AssistantToolCall: missing function");
  return Out{std::move(call)};
}

error::Result<am::AssistantToolCallFunctionExpression>
FromStarlark<am::AssistantToolCallFunctionExpression>::convert(::starlark::Value v) {
  using Out = am::AssistantToolCallFunctionExpression;
  auto f = from_starlark<am::AssistantToolCallFunction>(v);
  if (!f.ok()) return base::err(std::move(f).error());
  return Out{am::Slot<std::string>::literal(std::move(f.value().name)),
             am::Slot<std::string>::literal(std::move(f.value().arguments))};
}

error::Result<am::AssistantToolCallExpression>
FromStarlark<am::AssistantToolCallExpression>::convert(::starlark::Value v) {
  using Out = am::AssistantToolCallExpression;
  auto call = from_starlark<am::AssistantToolCall>(v);
  if (!call.ok()) return base::err(std::move(call).error());
  auto& f = std::get<am::AssistantToolCall::Function>(call.value().value);
  Out::Function out{am::Slot<std::string>::literal(std::move(f.id)),
                    am::Slot<am::AssistantToolCallFunctionExpression>::literal(
                        {am::Slot<std::string>::literal(std::move(f.function.name)),
                         am::Slot<std::string>::literal(std::move(f.function.arguments))})};
  return Out{std::move(out)};
}

error::Result<am::AssistantMessageExpression> FromStarlark<am::AssistantMessageExpression>::convert(
    ::starlark::Value v) {
  using Out = am::AssistantMessageExpression;
  if (!v.is_dict()) return fail<Out>("AssistantMessageExpression: expected dict");
  Out out;
  // Each known key converts into its slot's literal; None there is absent.
  auto st = scan(
      v.as_dict(), "AssistantMessageExpression",
      [&](std::string_view key, ::starlark::Value value) -> error::Result<base::Unit> {
        if (key == "content") return into(value, out.content);
        if (key == "name") return into(value, out.name);
        if (key == "refusal") return into(value, out.refusal);
        if (key == "tool_calls") return into(value, out.tool_calls);
        if (key == "reasoning") return into(value, out.reasoning);
        return base::Unit{};
      },
      [] { return false; });
  if (!st.ok()) return base::err(std::move(st).error());
  return out;
}

}  // namespace functions::expression::starlark

// SystemMessageExpression: the expression form of SystemMessage: {content: a
// slot of SimpleContentExpression, required; name: a slot of an optional
// text}. A missing or null "name" (or a missing trailing value of the list
// form) is the literal absent value, which the writer leaves out.
//
// Compilation: content (exactly one content, then SimpleContentExpression::
// compile), then name (exactly one text, or the literal as it is); the first
// error ends it, so a failing content leaves the name unevaluated.
//
// Starlark: a dict, scanned in order; a key that is not a string fails with
// "SystemMessageExpression: expected string key" wherever it stands;
// "content" converts as SimpleContentExpression, "name" as a text (None is
// absent); other keys ("role" among them) are passed over; no "content"
// fails with "SystemMessageExpression: missing content"; not a dict, with
// "SystemMessageExpression: expected dict". Every slot it fills is a literal.
//
// A plain value; copies are deep.
#pragma once

#include <optional>
#include <string>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/simple_content_expression.hpp"
#include "src/agent/completions/message/system_message.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/slot_support.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace agent::completions::message::system_message {

struct SystemMessageExpression {
  template <class T>
  using Slot = functions::expression::expression::WithExpression<T>;

  Slot<simple_content::SimpleContentExpression> content;
  Slot<std::optional<std::string>> name =
      functions::expression::slot_support::absent_literal<std::string>();

  static constexpr std::string_view record_name = "SystemMessageExpression";
  static constexpr auto fields = record::fields(
      record::field<&SystemMessageExpression::content>("content"),
      record::field<&SystemMessageExpression::name,
                    functions::expression::slot_support::OptionalSlot<std::string>>("name")
          .with_default());

  // Consumes the expression.
  functions::expression::error::Result<SystemMessage> compile(
      const functions::expression::params::Params& params) &&;

  // How a Starlark program's dict becomes one (message_starlark.cpp).
  static const functions::expression::starlark::Rows<SystemMessageExpression> starlark_rows;

  friend bool operator==(const SystemMessageExpression&, const SystemMessageExpression&) = default;
};

}  // namespace agent::completions::message::system_message

// UserMessageExpression: the expression form of UserMessage: {content: a slot
// of RichContentExpression, required; name: a slot of an optional text}. A
// missing or null "name" (or a missing trailing value of the list form) is
// the literal absent value, which the writer leaves out.
//
// Compilation: content (exactly one content, then RichContentExpression::
// compile), then name; the first error ends it.
//
// Starlark: a dict, scanned in order; a key that is not a string fails with
// "UserMessageExpression: expected string key" wherever it stands; "content"
// converts as RichContentExpression (a str, else a list of parts), "name" as
// a text (None is absent); other keys are passed over; no "content" fails
// with "UserMessageExpression: missing content"; not a dict, with
// "UserMessageExpression: expected dict". Every slot it fills is a literal.
//
// A plain value; copies are deep.
#pragma once

#include <optional>
#include <string>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/agent/completions/message/user_message.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/slot_support.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace agent::completions::message::user_message {

struct UserMessageExpression {
  template <class T>
  using Slot = functions::expression::expression::WithExpression<T>;

  Slot<rich_content::RichContentExpression> content;
  Slot<std::optional<std::string>> name =
      functions::expression::slot_support::absent_literal<std::string>();

  static constexpr std::string_view record_name = "UserMessageExpression";
  static constexpr auto fields = record::fields(
      record::field<&UserMessageExpression::content>("content"),
      record::field<&UserMessageExpression::name,
                    functions::expression::slot_support::OptionalSlot<std::string>>("name")
          .with_default());

  // Consumes the expression.
  functions::expression::error::Result<UserMessage> compile(
      const functions::expression::params::Params& params) &&;

  // How a Starlark program's dict becomes one (message_starlark.cpp).
  static const functions::expression::starlark::Rows<UserMessageExpression> starlark_rows;

  friend bool operator==(const UserMessageExpression&, const UserMessageExpression&) = default;
};

}  // namespace agent::completions::message::user_message

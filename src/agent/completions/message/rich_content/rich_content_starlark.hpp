// Conversions of Starlark values into the rich content records, for
// "$starlark" expressions whose slot holds one of them. A program builds a
// record as a dict keyed by the record form's key names, with strings for
// texts; a value computed by a program is always literal.
//
// Records with fields scan the dict in its order: a key that is not a string
// fails with "<Record>: expected string key" (ImageUrl stops scanning once
// it holds a url and a detail level, InputAudio once it holds data and
// format, so later keys go unexamined); a key naming a field is converted,
// other keys are passed over. A content part looks its "type" and body keys
// up instead, passing over keys that are not strings. Failures are
// ExpressionError::StarlarkConversion with the record's own texts ("ImageUrl:
// missing url"), or the nested conversion's text unchanged ("expected
// string", "expected list").
//
// A content part handed to a program (to_starlark in to_starlark.hpp) is the
// dict {"type": tag, body key: body} with every optional member written,
// None when absent.
#pragma once

#include "src/agent/completions/message/rich_content/rich_content_expression.hpp"
#include "src/functions/expression/starlark/eval.hpp"

namespace functions::expression::starlark {

namespace rc = agent::completions::message::rich_content;

template <>
struct FromStarlark<rc::ImageUrlDetail> {
  static error::Result<rc::ImageUrlDetail> convert(::starlark::Value v);
};
template <>
struct FromStarlark<rc::RichContentPart> {
  static error::Result<rc::RichContentPart> convert(::starlark::Value v);
};
// The part conversion; its body becomes the literal field slot.
template <>
struct FromStarlark<rc::RichContentPartExpression> {
  static error::Result<rc::RichContentPartExpression> convert(::starlark::Value v);
};
// A string gives Text; anything else must be a list of parts ("expected
// list"), each a literal part slot.
template <>
struct FromStarlark<rc::RichContentExpression> {
  static error::Result<rc::RichContentExpression> convert(::starlark::Value v);
};

}  // namespace functions::expression::starlark

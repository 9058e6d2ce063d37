// The expression forms of text-only content: SimpleContentExpression mirrors
// SimpleContent and SimpleContentPartExpression mirrors SimpleContentPart,
// with every part and every part's text a slot (WithExpression) holding an
// expression or a literal.
//
// SimpleContentExpression, read untagged: a string (Text, never evaluated,
// even when it spells an expression object), else a list of part slots
// (Parts); otherwise "data did not match any variant of untagged enum
// SimpleContentExpression". SimpleContentPartExpression: tagged by "type"
// with the one kind "text" {text: a text slot}. Written as their plain twins
// are, a slot holding an expression as its expression object.
//
// Compilation gives SimpleContent: Text passes through unchanged; each part
// slot yields no part, one or several (compile_one_or_many), each part's text
// slot exactly one text, appended in order. Parts never becomes Text here,
// even when empty. The first error ends it.
//
// Starlark results convert into literal values only: a str is Text, a list
// of dicts is Parts, each dict converted by the SimpleContentPart conversion
// ("SimpleContentPart: expected dict", "SimpleContentPart: missing text"; only
// its first string key "text" is read, "type" included among the keys passed
// over). Declared here since only expressions convert Starlark values.
//
// Plain values; copies are deep.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/agent/completions/message/simple_content.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace functions::expression::params {
struct Params;
}

namespace agent::completions::message::simple_content {

struct SimpleContentPartExpression {
  struct Text {
    functions::expression::expression::WithExpression<std::string> text;
    static constexpr std::string_view record_name = "SimpleContentPartExpression::Text";
    static constexpr bool struct_variant = true;
    static constexpr auto fields = record::fields(record::field<&Text::text>("text"));
    friend bool operator==(const Text&, const Text&) = default;
  };

  std::variant<Text> value;
  static constexpr auto union_form = record::tagged("type", "SimpleContentPartExpression", "text");

  // The part expression whose text slot is the literal text.
  static SimpleContentPartExpression literal(std::string text);

  // Compiles the text slot (exactly one text). Consumes the expression.
  functions::expression::error::Result<SimpleContentPart> compile(
      const functions::expression::params::Params& params) &&;

  friend bool operator==(const SimpleContentPartExpression&,
                         const SimpleContentPartExpression&) = default;
};

struct SimpleContentExpression {
  using PartSlot = functions::expression::expression::WithExpression<SimpleContentPartExpression>;
  using Parts = std::vector<PartSlot>;
  using Kind = SimpleContent::Kind;  // ORDER SimpleContentKind

  std::variant<std::string, Parts> value;
  static constexpr auto union_form = record::untagged<2>("SimpleContentExpression");

  static SimpleContentExpression text(std::string t) {
    return {decltype(value)(std::in_place_index<0>, std::move(t))};
  }
  static SimpleContentExpression parts(Parts p) {
    return {decltype(value)(std::in_place_index<1>, std::move(p))};
  }
  Kind kind() const { return static_cast<Kind>(value.index()); }

  // Compiles against the context, consuming the expression.
  functions::expression::error::Result<SimpleContent> compile(
      const functions::expression::params::Params& params) &&;

  friend bool operator==(const SimpleContentExpression&, const SimpleContentExpression&) = default;
};

}  // namespace agent::completions::message::simple_content

namespace functions::expression::starlark {

template <>
struct FromStarlark<agent::completions::message::simple_content::SimpleContentPart> {
  static error::Result<agent::completions::message::simple_content::SimpleContentPart> convert(
      ::starlark::Value v);
};
// The part conversion, its text held as a literal slot.
template <>
struct FromStarlark<agent::completions::message::simple_content::SimpleContentPartExpression> {
  static error::Result<agent::completions::message::simple_content::SimpleContentPartExpression>
  convert(::starlark::Value v);
};
// A str gives Text; anything else must be a list of parts ("expected list").
template <>
struct FromStarlark<agent::completions::message::simple_content::SimpleContentExpression> {
  static error::Result<agent::completions::message::simple_content::SimpleContentExpression>
  convert(::starlark::Value v);
};

}  // namespace functions::expression::starlark

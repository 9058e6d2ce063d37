// InputValue: the value a function works on.
//
// Seven kinds, in declared order (ORDER InputValueKind: the variant and the
// reader's attempts follow it): a content part, an object (insertion-ordered
// map, unique keys), an array, a string, a signed 64-bit integer, a 64-bit
// float (NaN and the infinities can occur) and a boolean. There is no null
// kind, at any depth, and the written forms carry no tag.
//
// Reading (from Python objects or from a JSON value) takes the whole value
// first, then tries the kinds in order against it; the first that reads wins,
// and when none does the text is "data did not match any variant of untagged
// enum InputValue". Consequences: a mapping with a part's "type" and body is a
// content part, not an object; an integer above the signed 64-bit range reads
// as a number; a boolean is never an integer; bytes that are valid UTF-8 read
// as a string.
//
// Writing: Python objects and compact JSON through the record writers (a
// non-finite number is a float in Python and null in JSON); the JMESPath
// document form through to_document().
//
// Ownership: a plain owned tree; copies are deep.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "lib/json/value.hpp"
#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/agent/completions/message/rich_content/rich_content_part.hpp"

namespace functions::expression::input_value {

struct InputValue {
  using Object = record::Map<InputValue>;
  using Array = std::vector<InputValue>;

  // ORDER InputValueKind
  enum class Kind : uint8_t {
    kRichContentPart,
    kObject,
    kArray,
    kString,
    kInteger,
    kNumber,
    kBoolean
  };

  // The content part is boxed: held inline it would widen every value of the
  // tree several times over.
  std::variant<record::Box<agent::completions::message::rich_content::RichContentPart>, Object,
               Array, std::string, int64_t, double, bool>
      value;

  static constexpr auto union_form = record::untagged<7>("InputValue");

  Kind kind() const { return static_cast<Kind>(value.index()); }

  // A deep copy (values are plain trees; this names the intent).
  InputValue clone() const { return *this; }

  // Reads a value from a JSON value (an evaluation result), by the same rule
  // as from Python objects.
  static record::Result<InputValue> from_json(const json::Value& v);

  // The compact JSON text of the value (a non-finite number as null).
  std::string to_json() const;

  // The value as the JMESPath document holds it: as the JSON form, except that
  // a NaN or infinite number is null. Object members keep their order here;
  // the engine sorts them when the document is built.
  json::Value to_document() const;

  // A boolean picks composite or scalar. Composite: a boolean picks object
  // (entries: a string key, then a value, while a drawn boolean says
  // continue; a repeated key replaces the value in place) or array (items
  // while a drawn boolean says continue). Scalar: a choice among five: a
  // content part, a string, an integer from an unsigned 32-bit draw, a number
  // from a 32-bit float, a boolean. Nesting ends with the bytes.
  static rng::BuildResult<InputValue> random(rng::Unstructured& u);
};

}  // namespace functions::expression::input_value

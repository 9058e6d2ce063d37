// VectorFunctionInputSchema: the input schema of an alpha vector function,
// whose input is always a list of items with an optional shared context.
//
// Read as {"context": optional object schema, "items": schema} (null context
// is absent; other keys ignored; a missing "items" fails with the
// missing-field text), or as a two-element sequence; written with "context"
// first and only when present. transpile() gives the equivalent plain object
// schema, the shape the split and merge specials work on.
#pragma once

#include <optional>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/expression/input_schema.hpp"

namespace functions::alpha_vector::expression::input_schema {

struct VectorFunctionInputSchema {
  std::optional<functions::expression::input_schema::ObjectInputSchema> context;
  functions::expression::input_schema::InputSchema items;

  static constexpr std::string_view record_name = "VectorFunctionInputSchema";
  static constexpr bool random_guard = true;
  static constexpr auto fields =
      record::fields(record::field<&VectorFunctionInputSchema::context>("context"),
                     record::field<&VectorFunctionInputSchema::items>("items"));

  // A deep copy (schemas are plain values; this names the intent).
  VectorFunctionInputSchema clone() const { return *this; }

  // {"type": "object", "properties": {"context": C (when present), "items":
  // {"type": "array", "minItems": 2, "items": S}}, "required": ["context",
  // "items"] or ["items"]}, with no descriptions of its own. Never fails.
  functions::expression::input_schema::ObjectInputSchema transpile() &&;
};

}  // namespace functions::alpha_vector::expression::input_schema

/*
 * Builds the plain object schema for the vector input form. It holds an optional context property
 * and an items array of at least two elements. The required list names only the properties
 * actually set. The schema's context is moved out.
 */
#include "src/functions/alpha_vector/expression/input_schema.hpp"

#include <utility>

namespace functions::alpha_vector::expression::input_schema {

namespace schema = functions::expression::input_schema;

schema::ObjectInputSchema VectorFunctionInputSchema::transpile() && {
  schema::ObjectInputSchema out;
  std::vector<std::string> required;
  if (context) {
    out.properties.set("context", schema::InputSchema{std::move(*context)});
    required.emplace_back("context");
  }
  schema::ArrayInputSchema array;
  array.min_items = 2;
  array.items = record::Box<schema::InputSchema>(std::move(items));
  out.properties.set("items", schema::InputSchema{std::move(array)});
  required.emplace_back("items");
  out.required = std::move(required);
  return out;
}

}  // namespace functions::alpha_vector::expression::input_schema

// The random constructors of the input schema kinds.
//
// Draw order is part of the contract (the same bytes give the same schema):
// InputSchema::random draws a kind among eleven; any-of then draws only its
// member list; every other kind draws, in declared field order, an ignored
// 32-bit number for its one-value tag, an optional description and its own
// fields. Each constructor runs under its type's recursion guard; an
// exhausted buffer gives {"anyOf": []}, so construction never fails on it.
// All of it follows the field tables (lib/record/random.hpp).
#include "lib/record/random.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/random_schema_map.hpp"

namespace random_values {

rng::BuildResult<record::Map<functions::expression::input_schema::InputSchema>> random_schema_map(
    rng::Unstructured& u) {
  return record::draw<record::Map<functions::expression::input_schema::InputSchema>>(u);
}

}  // namespace random_values

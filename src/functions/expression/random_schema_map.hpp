// random_values::random_schema_map: the properties of a random object schema.
//
// Kept beside the input schema rather than in src/random_values.hpp so that
// the shared routines do not depend on the schema records.
#pragma once

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"
#include "src/functions/expression/input_schema.hpp"

namespace random_values {

// A growing map: while a drawn boolean says continue, a string key, then a
// schema by InputSchema::random; a key drawn again replaces the earlier
// schema in its place. Fails only with an inner schema's failure.
rng::BuildResult<record::Map<functions::expression::input_schema::InputSchema>> random_schema_map(
    rng::Unstructured& u);

}  // namespace random_values

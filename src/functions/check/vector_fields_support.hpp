// The pieces of the vector field check that look only at values and
// schemas: deep equality of input values, random subsets of split
// positions, and the array-length check of a merged subset.
//
// They belong to check_vector_fields (declared in that namespace) but stand
// apart from the compile steps, which need a function definition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/rand/chacha.hpp"
#include "src/functions/check/check_result.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::check_vector_fields {

using Subset = std::vector<uint64_t>;

// Deep equality: the same kind (an integer never equals a number), objects
// with the same keys in any order, arrays element by element, numbers by
// floating-point equality (0.0 equals -0.0, NaN equals nothing), content
// parts by kind and every field.
bool inputs_equal(const expression::input_value::InputValue& a,
                  const expression::input_value::InputValue& b);

// `count` subsets of the positions 0 .. n-1 (none when n < 2), each drawn
// from `g` as: a size uniform in [2, n], a full Fisher-Yates shuffle of the
// positions, the first `size` of them sorted ascending.
std::vector<Subset> random_subsets(uint64_t n, uint64_t count, rng::ChaCha12Rng& g);

// "[0, 1]", "[0, 2, 3]".
std::string subset_text(const Subset& subset);

// A partial schema check that looks only at array lengths: object
// properties named by the schema and present in the value, and array items,
// are checked recursively (path "root.items[2]"); an array shorter than
// minItems fails with VF23, longer than maxItems with VF24. Every other
// pairing passes.
CheckResult<> validate_input_against_schema(const expression::input_value::InputValue& value,
                                            const expression::input_schema::InputSchema& schema,
                                            const std::string& path);

}  // namespace functions::check::check_vector_fields

// random_values: the shared random-value routines of the records' `random`
// constructors, for the field types the builder does not draw directly.
//
// Each routine draws only from the builder it is given, in the order stated
// below, so a record built from given bytes is always the same. Every routine
// returns its value or the builder's error (none of them fails on its own).
//
// Growing lists: draw a boolean; false ends the list, true draws one more item
// (for a map: a key, then a value). An exhausted buffer ends every list.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lib/decimal/decimal.hpp"
#include "lib/json/value.hpp"
#include "lib/rand/unstructured.hpp"
#include "lib/record/random.hpp"

namespace random_values {

// A boolean: false gives a scalar, true a composite. A scalar is a choice
// among four: null, a boolean, a signed 32-bit integer (a JSON integer), a
// string; never a float. A composite draws a boolean: true an array (a growing
// list of values), false an object (a growing map: a key string, then a value;
// a key drawn again replaces the earlier value in its place). Nesting is
// bounded only by the buffer, and is built without recursion.
rng::BuildResult<json::Value> random_json_value(rng::Unstructured& u);

// A 32-bit float (any bit pattern) converted by the 32-bit float-to-decimal
// conversion; a float the conversion refuses gives 0.
rng::BuildResult<decimal::Decimal> random_decimal(rng::Unstructured& u);

// A growing list of random_decimal values.
rng::BuildResult<std::vector<decimal::Decimal>> random_decimal_vec(rng::Unstructured& u);

// A growing list of random_decimal_vec lists.
rng::BuildResult<std::vector<std::vector<decimal::Decimal>>> random_decimal_vec_vec(
    rng::Unstructured& u);

// A growing list of unsigned 32-bit draws widened to 64 bits.
rng::BuildResult<std::vector<uint64_t>> random_u64_vec(rng::Unstructured& u);

// A boolean; true gives a signed 32-bit draw widened with its sign.
rng::BuildResult<std::optional<int64_t>> random_optional_i64(rng::Unstructured& u);

// A boolean; true gives an unsigned 32-bit draw widened to 64 bits.
rng::BuildResult<std::optional<uint64_t>> random_optional_u64(rng::Unstructured& u);

}  // namespace random_values

// The default draws of decimal and free JSON value fields in derived random
// constructors (lib/record/random.hpp).
template <>
struct record::Draw<decimal::Decimal> {
  static rng::BuildResult<decimal::Decimal> draw(rng::Unstructured& u) {
    return random_values::random_decimal(u);
  }
};
template <>
struct record::Draw<json::Value> {
  static rng::BuildResult<json::Value> draw(rng::Unstructured& u) {
    return random_values::random_json_value(u);
  }
};

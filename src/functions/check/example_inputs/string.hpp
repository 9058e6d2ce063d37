// Example strings: the empty text and a random text, or each enum value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::string {

// A length uniform in [1, 32], then that many letters uniform in "a".."z".
std::string random_string(Rng& g);

// Variants without an enum: 0 the empty text, 1 a random text; with one,
// entry i the i-th enum value. An empty enum yields nothing, forever.
//
// Requires: the schema outlives the generator (the enum is borrowed, not
// copied: a large enum repeated at every array position would otherwise be
// copied once per position).
class Generator {
 public:
  Generator(const expression::input_schema::StringInputSchema& schema, Rng g);
  std::optional<expression::input_value::InputValue> next();

 private:
  const std::vector<std::string>* enum_;
  Cycle cycle_;
};

Generator generate(const expression::input_schema::StringInputSchema& schema, Rng g);

}  // namespace functions::check::example_inputs::string

// Example file parts: every combination of the four optional fields.
#pragma once

#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::file {

// Variant e (0 to 15) holds file_data (bit 1), file_id (2), filename (4) and
// file_url (8) when their bit is set, each a random text drawn in that
// order; variant 0 is a file part with no field.
class Generator {
 public:
  explicit Generator(Rng g) : cycle_(16, std::move(g)) {}
  expression::input_value::InputValue next();

 private:
  Cycle cycle_;
};

Generator generate(Rng g);

}  // namespace functions::check::example_inputs::file

// Example audio parts: random data in each of the two formats.
#pragma once

#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::audio {

// Variants: 0 "wav", 1 "mp3"; the data is a random text drawn first.
class Generator {
 public:
  explicit Generator(Rng g) : cycle_(2, std::move(g)) {}
  expression::input_value::InputValue next();

 private:
  Cycle cycle_;
};

}  // namespace functions::check::example_inputs::audio

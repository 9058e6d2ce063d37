// Example numbers: zero, the bounds, random values below and above zero, and
// a negative and a positive fraction, where the bounds leave room.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::number {

struct Candidate {
  enum class Kind : uint8_t {
    kFixed,             // the value `bound`
    kBelow,             // uniform in [-100, bound); `bound` when that is empty
    kAbove,             // uniform in [bound, 100); `bound` when that is empty
    kNegativeFraction,  // uniform in [-1, 0)
    kPositiveFraction,  // uniform in [0, 1)
  };
  Kind kind;
  double bound = 0.0;
};

// In order: zero, the minimum, the maximum, below, above, the negative and
// the positive fraction, each where the bounds allow it (the fractions
// ignore the bounds beyond their sign). Never empty.
std::vector<Candidate> variants(std::optional<double> minimum, std::optional<double> maximum);

class Generator {
 public:
  Generator(const expression::input_schema::NumberInputSchema& schema, Rng g);
  expression::input_value::InputValue next();

 private:
  std::vector<Candidate> candidates_;
  Cycle cycle_;
};

Generator generate(const expression::input_schema::NumberInputSchema& schema, Rng g);

}  // namespace functions::check::example_inputs::number

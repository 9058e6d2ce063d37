// Example integers: zero, the bounds, and random values below and above zero
// where the bounds leave room.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::integer {

struct Candidate {
  enum class Kind : uint8_t {
    kFixed,  // the value `bound`
    kBelow,  // uniform in [-100, bound]; `bound` itself when that is empty
    kAbove,  // uniform in [bound, 100]; `bound` itself when that is empty
  };
  Kind kind;
  int64_t bound;

  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// In order: zero (unless the bounds exclude it), the minimum and the maximum
// (each when set and not 0), below (without a minimum; up to the maximum
// when that is below -1, else -1), above (without a maximum; from the
// minimum when that is above 1, else 1). Never empty.
std::vector<Candidate> variants(std::optional<int64_t> minimum, std::optional<int64_t> maximum);

class Generator {
 public:
  Generator(const expression::input_schema::IntegerInputSchema& schema, Rng g);
  expression::input_value::InputValue next();

 private:
  std::vector<Candidate> candidates_;
  Cycle cycle_;
};

Generator generate(const expression::input_schema::IntegerInputSchema& schema, Rng g);

}  // namespace functions::check::example_inputs::integer

// Example inputs: the values a function check runs a definition on, drawn
// from the definition's input schema.
//
// A schema yields optional::inner_permutations distinct example inputs (a
// check refuses fewer than 2); the generator of multi.hpp walks them in
// seeded random order. Generation is bounded: plan() measures the generator
// tree before it is built and the checks draw from it only when it fits, and
// they draw at most kMaxExampleInputs inputs, fewer when the inputs are
// large, so that a check's time and memory stay bounded whatever the schema.
#pragma once

#include <cstdint>
#include <optional>

#include "src/functions/check/example_inputs/multi.hpp"
#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs {

// Limits of generation (documented in the README's limits section).
inline constexpr uint64_t kMaxExampleInputs = 1000;
inline constexpr uint64_t kMaxGenerators = uint64_t{1} << 16;
inline constexpr uint64_t kMaxScheduleEntries = uint64_t{1} << 20;
// The bound of one example input's estimated size, and of all the inputs
// that one check draws together.
inline constexpr uint64_t kMaxExampleBytes = uint64_t{1} << 24;

struct Plan {
  uint64_t distinct;  // inner_permutations of the schema (saturating)
  bool fits;          // the generator tree and one input are within the limits
  uint64_t drawn;     // how many inputs to draw: distinct, capped; 0 unless fits
};

Plan plan(const expression::input_schema::InputSchema& schema);

// The schema's multi::Generator limited to `count` values: each step lowers
// the remaining count and asks for a value; the sequence ends when the count
// is used up or the first time the generator gives nothing. Each value is
// charged to the call's budget (base::CallBudget) by the size bound of one
// example input.
//
// Requires: plan(schema).fits; the schema outlives the generator.
class Generator {
 public:
  Generator(const expression::input_schema::InputSchema& schema, Rng g, uint64_t count);

  std::optional<expression::input_value::InputValue> next();

 private:
  multi::Generator multi_;
  uint64_t remaining_;
  uint64_t input_bytes_;
};

}  // namespace functions::check::example_inputs

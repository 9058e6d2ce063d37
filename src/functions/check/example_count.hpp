// How many example inputs a check draws from an input schema, or why it
// cannot draw them: every check that runs a definition on example inputs
// starts here, before any generator is made.
#pragma once

#include <cstdint>

#include "src/functions/check/check_result.hpp"
#include "src/functions/expression/input_schema.hpp"

namespace functions::check {

// The number of inputs to draw (example_inputs::plan). Fails with QI01 when
// the schema yields fewer than 2 distinct inputs, and with QI02 when its
// generator or one of its inputs would exceed the limits of generation.
CheckResult<uint64_t> example_count(const expression::input_schema::InputSchema& schema);

}  // namespace functions::check

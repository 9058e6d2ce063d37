/*
 * Turns a schema's example input plan into the number of inputs to draw, failing when the schema
 * yields too few distinct inputs or needs too large a generator.
 */
#include "src/functions/check/example_count.hpp"

#include <string>

#include "src/functions/check/example_inputs.hpp"

namespace functions::check {

CheckResult<uint64_t> example_count(const expression::input_schema::InputSchema& schema) {
  const example_inputs::Plan plan = example_inputs::plan(schema);
  // QI01 is checked before QI02, so a schema that is both too small and too large reports QI01.
  if (plan.distinct < 2) {
    return fail("QI01: input_schema must produce at least 2 distinct example inputs, got {}",
                {std::to_string(plan.distinct)});
  }
  if (!plan.fits) {
    return fail(
        "QI02: input_schema is too large to generate example inputs from: nested arrays, long "
        "arrays, anyOf members or optional properties make its example inputs exceed the "
        "supported size");
  }
  return plan.drawn;
}

}  // namespace functions::check

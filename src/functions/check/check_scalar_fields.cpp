#include "src/functions/check/check_scalar_fields.hpp"

#include "src/functions/check/check_generator.hpp"
#include "src/functions/check/example_count.hpp"
#include "src/functions/check/example_inputs.hpp"

namespace functions::check::check_scalar_fields {

CheckResult<> check_scalar_fields(ScalarFieldsValidation fields, std::optional<uint64_t> seed) {
  QUORUM_TRY(const uint64_t count, example_count(fields.input_schema));
  // The check generator itself drives the examples: the check draws nothing
  // else.
  example_inputs::Generator examples(fields.input_schema, check_generator(seed), count);
  // The drawn inputs are not examined: the check asks only that there are some.
  uint64_t drawn = 0;
  while (examples.next()) ++drawn;
  if (drawn == 0) return fail("SF01: Failed to generate any example inputs from input_schema");
  return passed();
}

}  // namespace functions::check::check_scalar_fields

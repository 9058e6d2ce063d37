// The field check of a vector function: on every example input of its
// schema, output_length, input_split and input_merge must agree with each
// other and with the schema (the splits of an input merge back into it, each
// split and each merged subset has the length the split count implies).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/rand/chacha.hpp"
#include "lib/record/record.hpp"
#include "src/functions/check/check_result.hpp"
#include "src/functions/check/vector_fields_support.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/function.hpp"

namespace functions::check::check_vector_fields {

// Read from a mapping or an object's fields; other keys are ignored.
struct VectorFieldsValidation {
  expression::input_schema::InputSchema input_schema;
  expression::expression::Expression output_length;
  expression::expression::Expression input_split;
  expression::expression::Expression input_merge;

  static constexpr std::string_view record_name = "VectorFieldsValidation";
  static constexpr auto fields =
      record::fields(record::field<&VectorFieldsValidation::input_schema>("input_schema"),
                     record::field<&VectorFieldsValidation::output_length>("output_length"),
                     record::field<&VectorFieldsValidation::input_split>("input_split"),
                     record::field<&VectorFieldsValidation::input_merge>("input_merge"));

  // The vector remote function of these fields: an empty description, a
  // copy of the schema, no tasks and copies of the three expressions.
  function::RemoteFunction to_function() const;
};

// QI01 or QI02 (example_count) before any generator is made. The check
// generator G (from `seed`, else from the operating system) gives one 64-bit
// value that seeds the example generator and then supplies the random
// subsets. Each example input is checked in order by
// check_vector_fields_for_input; VF22 when none could be drawn.
CheckResult<> check_vector_fields(VectorFieldsValidation fields, std::optional<uint64_t> seed);

// The checks of one example input, in order, the first failure ending them:
// its output length n (VF01-VF03, n >= 2), its n splits (VF04-VF06), each
// split's output length 1 (VF07-VF09), all splits merged back equal to the
// input (VF10-VF12) with output length n (VF13-VF15), then merged subsets of
// the splits ([0, 1] first when there are 3 or more, then five random ones
// drawn from `g`) with their size as output length and array lengths within
// the schema's bounds (VF16-VF21).
CheckResult<> check_vector_fields_for_input(const VectorFieldsValidation& fields,
                                            std::string_view label,
                                            const expression::input_value::InputValue& input,
                                            rng::ChaCha12Rng& g);

}  // namespace functions::check::check_vector_fields

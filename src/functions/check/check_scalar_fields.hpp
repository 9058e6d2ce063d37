// The field check of a scalar function: its input schema must yield example
// inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "lib/record/record.hpp"
#include "src/functions/check/check_result.hpp"
#include "src/functions/expression/input_schema.hpp"

namespace functions::check::check_scalar_fields {

// Read from a mapping or an object's fields; other keys are ignored.
struct ScalarFieldsValidation {
  expression::input_schema::InputSchema input_schema;

  static constexpr std::string_view record_name = "ScalarFieldsValidation";
  static constexpr auto fields =
      record::fields(record::field<&ScalarFieldsValidation::input_schema>("input_schema"));
};

// QI01 or QI02 (example_count) before any generator is made; then the
// example inputs are drawn, from a generator seeded with `seed` (else from
// the operating system), and SF01 when none could be.
CheckResult<> check_scalar_fields(ScalarFieldsValidation fields, std::optional<uint64_t> seed);

}  // namespace functions::check::check_scalar_fields

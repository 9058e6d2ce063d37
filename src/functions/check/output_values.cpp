/*
 * Helpers for the output expression checks: decimal conversions, the per-trial work charge and the
 * raw length limit.
 */
#include "src/functions/check/output_values.hpp"

#include <string>

#include "lib/base/fault.hpp"
#include "src/functions/expression/work_charges.hpp"

namespace functions::check {

decimal::Decimal decimal_of(double x, decimal::Decimal fallback) {
  auto d = decimal::Decimal::from_f64(x);
  return d.ok() ? d.value() : fallback;
}

decimal::Decimal decimal_constant(const char* text) {
  auto d = decimal::Decimal::parse(text);
  // A constant that fails to parse faults rather than returning a check result.
  if (!d.ok()) QUORUM_FAULT("decimal constant out of range");
  return d.value();
}

CheckResult<> charge_trial(uint64_t decimals, uint64_t ops_per_decimal, uint64_t ops_per_trial) {
  // One charge covers the whole trial: 10 decimals at 3 ops each plus 5 ops per trial gives 35
  // ops.
  if (expression::work_charges::charge_decimal_ops(decimals * ops_per_decimal + ops_per_trial)) {
    return passed();
  }
  return fail(base::CallBudget::exceeded_message());
}

CheckResult<> check_raw_length(std::string_view label, uint64_t length) {
  // The limit itself, 2^16, still passes.
  if (length <= kMaxRawLength) return passed();
  return fail(
      "CV43: {}: output length {} is beyond the supported maximum of {} for output expression "
      "checks",
      {label, std::to_string(length), std::to_string(kMaxRawLength)});
}

}  // namespace functions::check

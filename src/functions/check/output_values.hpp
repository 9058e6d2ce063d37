// Raw results made as floats and read as exact decimals, and the texts the
// output expression checks show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/decimal/decimal.hpp"
#include "src/functions/check/check_result.hpp"

namespace functions::check {

// The float's exact digits as far as the decimal type holds them; `fallback`
// when the conversion refuses the float.
decimal::Decimal decimal_of(double x, decimal::Decimal fallback = {});

// The exact decimal of a plain text constant such as "0.99".
decimal::Decimal decimal_constant(const char* text);

// The longest raw result vector the output expression checks make: a
// longer output length fails with CV43 rather than allocating it.
inline constexpr uint64_t kMaxRawLength = uint64_t{1} << 16;

// Fails with CV43 when `length` is beyond kMaxRawLength; `label` names the
// task ("Input {}, task [{}]" or "Task [{}]").
CheckResult<> check_raw_length(std::string_view label, uint64_t length);

// Charges one trial of an output expression check whose raw result or
// compiled output holds `decimals` decimals, at `ops_per_decimal` decimal
// operations each (making, judging and recording them) and `ops_per_trial`
// more, beyond what the output expression itself is charged. Fails with the
// budget's text once the call's budget is spent: trials of a "$special"
// output run no engine, so nothing else would end them.
CheckResult<> charge_trial(uint64_t decimals, uint64_t ops_per_decimal, uint64_t ops_per_trial);

// Shown in place of a sum or mean that leaves the decimal range.
inline constexpr const char* kBeyondRange = "beyond the decimal range";

}  // namespace functions::check

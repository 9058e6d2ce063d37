// The work around an evaluation that the engines' steps leave out, charged to
// the call's budget (base::CallBudget) in its units (about a nanosecond):
// setting the evaluation up, building what it reads (the JMESPath document,
// the Starlark globals) and converting its result back. Without these a call
// of many small evaluations (a check of a long split list, a compilation of
// many mapped instances) would do seconds of work its steps never count.
#pragma once

#include <cstdint>

#include "lib/base/call_budget.hpp"

namespace functions::expression::work_charges {

// One evaluation's fixed cost: the context, engine state, parse-cache lookup.
inline constexpr uint64_t kPerEvaluation = 5'000;
// Parsing one byte of a program that no cache holds.
inline constexpr uint64_t kPerParsedByte = 16;
// Building or converting one value, and one byte of its text.
inline constexpr uint64_t kPerValue = 100;
inline constexpr uint64_t kPerByte = 1;

// Charges the conversion of `values` values holding `bytes` bytes of text.
inline void charge_values(uint64_t values, uint64_t bytes) {
  base::CallBudget::charge_current(values * kPerValue + bytes * kPerByte);
}

inline void charge_evaluation() { base::CallBudget::charge_current(kPerEvaluation); }
inline void charge_parse(uint64_t bytes) {
  base::CallBudget::charge_current(bytes * kPerParsedByte);
}

}  // namespace functions::expression::work_charges

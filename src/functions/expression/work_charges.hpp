// The work around an evaluation that the engines' steps leave out, charged to
// the call's budget (base::CallBudget) in its units (about a nanosecond):
// setting the evaluation up, building what it reads (the JMESPath document,
// the Starlark globals) and converting its result back, the exact decimal
// arithmetic done outside the engines, and the compiled tasks a call holds
// and writes to Python. Without these a call of many small evaluations (a
// check of a long split list, a compilation of many mapped instances, the
// trials of an output expression check) would do seconds of work its steps
// never count.
#pragma once

#include <cstdint>

#include "lib/base/call_budget.hpp"

namespace functions::expression::work_charges {

// One evaluation's fixed cost: the context, engine state, parse-cache lookup.
// Measured with a cached context: about 400 ns for a search, 1,500 ns for a
// program run.
inline constexpr uint64_t kPerEvaluation = 2'000;
// Parsing one byte of a Starlark program that no cache holds (a JMESPath
// parse charges the budget through its own work meter).
inline constexpr uint64_t kPerParsedByte = 16;
// Building or converting one value, and one byte of its text.
inline constexpr uint64_t kPerValue = 100;
inline constexpr uint64_t kPerByte = 1;

// One exact decimal operation on two 96-bit operands (an addition,
// comparison, multiplication or division takes 20 to 60 ns); a conversion
// from a float counts as five, a float and its text as two.
inline constexpr uint64_t kPerDecimalOp = 50;
// One value of a JMESPath result read into the record that asked for it
// (an untagged record tries its forms on each value).
inline constexpr uint64_t kPerResultValue = 500;
// One value of a compiled task and one byte of its texts: copied out of the
// input or an engine's result, counted against the compilation's size limits,
// then checked or written to Python objects.
inline constexpr uint64_t kPerCompiledValue = 200;
inline constexpr uint64_t kPerCompiledByte = 1;

// What a call's budget grows by (base::CallBudget::grant) for each task
// expression it compiles against an input, and for each value of the input a
// task may copy: an ordinary task (a few evaluations of a few thousand steps
// each, copies of its input, the checks of its output) spends less, so a
// definition is never refused for its number of tasks, while one evaluation
// of a hostile expression spends far more than its task brings.
inline constexpr uint64_t kGrantPerTask = 100'000;
inline constexpr uint64_t kGrantPerCopiedValue = 300;

// Grows the budget for `tasks` tasks that may copy `copied_values` values of
// their input in all. Requires: copied_values is bounded by what one
// compilation may hold, so that the grant grows with the tasks and with the
// input, never with their product.
inline void grant_compilation(uint64_t tasks, uint64_t copied_values) {
  base::CallBudget::grant_current(tasks * kGrantPerTask + copied_values * kGrantPerCopiedValue);
}

// Charges the conversion of `values` values holding `bytes` bytes of text.
inline void charge_values(uint64_t values, uint64_t bytes) {
  base::CallBudget::charge_current(values * kPerValue + bytes * kPerByte);
}

// These return false once the budget is spent: the work they charge runs no
// engine, so nothing else would stop it (a search result is read back after
// the search's last step, and is charged before that starts).
inline bool charge_result(uint64_t values, uint64_t bytes) {
  return base::CallBudget::charge_current(values * kPerResultValue + bytes * kPerByte);
}
inline bool charge_decimal_ops(uint64_t ops) {
  return base::CallBudget::charge_current(ops * kPerDecimalOp);
}
inline bool charge_compiled(uint64_t values, uint64_t bytes) {
  return base::CallBudget::charge_current(values * kPerCompiledValue + bytes * kPerCompiledByte);
}

inline void charge_evaluation() { base::CallBudget::charge_current(kPerEvaluation); }
inline void charge_parse(uint64_t bytes) {
  base::CallBudget::charge_current(bytes * kPerParsedByte);
}

}  // namespace functions::expression::work_charges

// The distribution checks of an output expression: 1000 trials with evenly
// spread or systematic raw results, whose outputs must reach both ends of
// the range and average where an unbiased score would.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lib/decimal/decimal.hpp"
#include "src/functions/check/check_result.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/task.hpp"

namespace functions::check::check_output_expression {

inline constexpr uint64_t kTrials = 1000;

// The raw result of trial i for an output of n elements: n = 0 empty, n = 1
// [1]; trial 0 all zeros; otherwise element (i - 1) mod n holds c and the
// others (1 - c) / (n - 1), where c climbs from 0 to 1 over the trials (0.5
// from n = 500 on).
std::vector<decimal::Decimal> systematic_vector(uint64_t i, uint64_t n);

// The raw result of trial i for a mapped scalar task of h instances: h = 1
// [i / 999]; trial 0 all zeros; otherwise element (i - 1) mod h holds c (as
// above) and the others 0.001 / h.
std::vector<decimal::Decimal> mapped_scalar_vector(uint64_t i, uint64_t h);

// Raw scalars i / 999 (or, with n, the systematic vectors of length n): the
// scalar outputs must reach 0.01 (OD02) and 0.99 (OD03) and average within
// [0.4, 0.6] (OD04); a failing evaluation is OD01. An output that is not a
// scalar ends the check with success.
CheckResult<> check_scalar_distribution(uint64_t position,
                                        const expression::input_value::InputValue& input,
                                        const task::Task& task, std::optional<uint64_t> n);

struct RawForm {
  enum class Kind : uint8_t { kMappedScalars, kVectorOutput, kVectorCompletionScores };
  Kind kind;
  uint64_t count;  // h: the length of each raw vector
};

// Raw vectors of the raw form: every element of the n-element outputs must
// reach 0.01 (OD06) and 0.99 (OD07) and average within 20% of 1/n (OD08); a
// failing evaluation is OD05, or OD09 on the all-zero first trial of mapped
// scalars. An output that is not a vector of n elements ends the check with
// success.
CheckResult<> check_vector_distribution(uint64_t position,
                                        const expression::input_value::InputValue& input,
                                        const task::Task& task, RawForm raw, uint64_t n);

}  // namespace functions::check::check_output_expression

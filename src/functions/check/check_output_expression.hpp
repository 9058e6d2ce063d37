// The distribution checks of an output expression: 1000 trials with evenly
// spread or systematic raw results, whose outputs must reach both ends of
// the range and average where an unbiased score would.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <tuple>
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

// The raw form of a distribution check: what the trials feed and how long.
struct RawForm {
  enum class Kind : uint8_t { kMappedScalars, kVectorOutput, kVectorCompletionScores };
  Kind kind;
  uint64_t count;  // h: the length of each raw vector
};

// The distribution checks that passed during one call, shared by its tasks:
// an output expression that is a "$special" reads nothing but the raw result,
// so it passes again on the same raw form and output length for any task and
// any input, and its trials need not run again.
class PassedDistributions {
 public:
  // Whether `task`'s output expression passed on this form already; false
  // for an expression that may read more than the raw result.
  bool known(const task::Task& task, std::optional<RawForm> raw, uint64_t n) const;
  void record(const task::Task& task, std::optional<RawForm> raw, uint64_t n);

 private:
  // (special, raw kind or scalar, raw length, output length)
  using Key = std::tuple<uint8_t, uint8_t, uint64_t, uint64_t>;
  static std::optional<Key> key(const task::Task& task, std::optional<RawForm> raw, uint64_t n);
  std::set<Key> passed_;
};

// Raw scalars i / 999 (or, with n, the systematic vectors of length n): the
// scalar outputs must reach 0.01 (OD02) and 0.99 (OD03) and average within
// [0.4, 0.6] (OD04); a failing evaluation is OD01. An output that is not a
// scalar ends the check with success.
// Skipped when `shared` knows the task's expression on this form; recorded
// there when it passes.
CheckResult<> check_scalar_distribution(uint64_t position,
                                        const expression::input_value::InputValue& input,
                                        const task::Task& task, std::optional<uint64_t> n,
                                        PassedDistributions& shared);

// Raw vectors of the raw form: every element of the n-element outputs must
// reach 0.01 (OD06) and 0.99 (OD07) and average within 20% of 1/n (OD08); a
// failing evaluation is OD05, or OD09 on the all-zero first trial of mapped
// scalars. An output that is not a vector of n elements ends the check with
// success. Shared through `shared` as above.
CheckResult<> check_vector_distribution(uint64_t position,
                                        const expression::input_value::InputValue& input,
                                        const task::Task& task, RawForm raw, uint64_t n,
                                        PassedDistributions& shared);

}  // namespace functions::check::check_output_expression

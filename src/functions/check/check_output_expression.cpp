/*
 * Runs the distribution trials of a task's output expression: each trial builds a raw result
 * (evenly spread scalars, a systematic vector or a mapped-scalar vector), compiles the expression
 * on it with the fixed input, and folds the decimal outputs into Running statistics whose minimum,
 * maximum and mean are then tested against bounds. Every trial is charged through charge_trial
 * before it runs. PassedDistributions lets one call skip the trials of a "$special" output
 * expression already seen passing on the same key, so the public checks ask known() first and
 * record() only after success.
 */
#include "src/functions/check/check_output_expression.hpp"

#include <algorithm>
#include <string>

#include "src/functions/check/output_values.hpp"

namespace functions::check::check_output_expression {

using decimal::Decimal;
using expression::input_value::InputValue;
using expression::params::TaskOutput;
using expression::params::TaskOutputOwned;

namespace {

std::string num(uint64_t n) { return std::to_string(n); }

// The share of the climbing element at trial i (i >= 1) for n elements.
double climbing_share(uint64_t i, uint64_t n) {
  // From n = 500 on, 999 / n is 1 or less and the divisor below would be zero or negative, so the
  // share is fixed.
  if (n >= 500) return 0.5;
  // floor(999 / n) is at least 2 below n = 500, so the divisor is positive.
  const double step = static_cast<double>((i - 1) / n);
  return std::min(1.0, step / static_cast<double>(999 / n - 1));
}

// Cut, not rounded, after the fourth fraction digit and padded with zeros.
std::string four_digits(const Decimal& d) {
  // Example: "0.333333" has its point at 1 and is cut to "0.3333"; "0.5" is padded to "0.5000";
  // "1" becomes "1.0000".
  std::string text = d.to_string();
  const size_t point = text.find('.');
  if (point == std::string::npos) return text + ".0000";
  text.resize(std::min(text.size(), point + 5));
  text.append(point + 5 - text.size(), '0');
  return text;
}

struct Running {
  // min starts at 1, so the reported minimum never exceeds 1; max and sum start as the default
  // Decimal.
  Decimal min = Decimal::from_i64(1);
  Decimal max;
  Decimal sum;
  bool sum_in_range = true;

  void add(const Decimal& d) {
    min = std::min(min, d);
    max = std::max(max, d);
    // After one addition fails the sum stops growing and mean() has no value, while min and max
    // keep updating.
    if (!sum_in_range) return;
    auto next = sum.add(d);
    if (next.ok()) {
      sum = next.value();
    } else {
      sum_in_range = false;
    }
  }
  // sum / 1000; absent when the sum left the decimal range.
  std::optional<Decimal> mean() const {
    if (!sum_in_range) return std::nullopt;
    // Divides by kTrials, so it relies on add running once per trial; a failed division also gives
    // no mean.
    auto m = sum.div(Decimal::from_u64(kTrials));
    return m.ok() ? std::optional<Decimal>(m.value()) : std::nullopt;
  }
};

// A trial's decimal work that no engine counts: each output decimal is
// recorded (compared with the least and the greatest, added to a sum that
// needs rounding), and each trial converts two floats and sets up its
// evaluation.
constexpr uint64_t kOpsPerDecimal = 2;
constexpr uint64_t kOpsPerTrial = 14;

std::string mean_text(const std::optional<Decimal>& mean) {
  // An absent mean is shown as kBeyondRange in the failure message.
  return mean ? mean->to_string() : std::string(kBeyondRange);
}

// The scalar checks' key in place of a raw kind.
constexpr uint8_t kScalarKey = 0xff;

}  // namespace

std::optional<PassedDistributions::Key> PassedDistributions::key(const task::Task& task,
                                                                 std::optional<RawForm> raw,
                                                                 uint64_t n) {
  const auto& output = task.output();
  // Only a bare special output gets a key; any other expression may read the input, so its pass is
  // never reused.
  if (output.kind() != expression::expression::Expression::kSpecial) return std::nullopt;
  const auto special = static_cast<uint8_t>(std::get<expression::special::Special>(output.value));
  // Scalar checks put kScalarKey and raw length 0 where a raw kind and count would go, keeping
  // them apart from vector keys.
  if (!raw) return Key{special, kScalarKey, 0, n};
  return Key{special, static_cast<uint8_t>(raw->kind), raw->count, n};
}

bool PassedDistributions::known(const task::Task& task, std::optional<RawForm> raw,
                                uint64_t n) const {
  const auto k = key(task, raw, n);
  return k && passed_.count(*k) != 0;
}

void PassedDistributions::record(const task::Task& task, std::optional<RawForm> raw, uint64_t n) {
  if (const auto k = key(task, raw, n)) passed_.insert(*k);
}

std::vector<Decimal> systematic_vector(uint64_t i, uint64_t n) {
  // One element always gets [1]; trial 0 is all zeros so the expression meets the zero case.
  if (n == 0) return {};
  if (n == 1) return {Decimal::from_i64(1)};
  if (i == 0) return std::vector<Decimal>(n);
  const double c = climbing_share(i, n);
  // Example: n = 4 at trial 5 gives c = 1/248 at element 0 and (1 - 1/248) / 3 at the other three,
  // so the elements sum to 1.
  std::vector<Decimal> out(n, decimal_of((1.0 - c) / static_cast<double>(n - 1)));
  out[(i - 1) % n] = decimal_of(c);
  return out;
}

std::vector<Decimal> mapped_scalar_vector(uint64_t i, uint64_t h) {
  if (h == 0) return {};
  // One instance gets a lone scalar climbing evenly from 0 at trial 0 to 1 at trial 999.
  if (h == 1) return {decimal_of(static_cast<double>(i) / 999.0)};
  if (i == 0) return std::vector<Decimal>(h);
  // The other elements hold 0.001 / h, which keeps the sum above zero after trial 0, so only trial
  // 0 gives sum(output) == 0.
  std::vector<Decimal> out(h, decimal_of(0.001 / static_cast<double>(h)));
  out[(i - 1) % h] = decimal_of(climbing_share(i, h));
  return out;
}

namespace {

CheckResult<> run_scalar_distribution(uint64_t position, const InputValue& input,
                                      const task::Task& task, std::optional<uint64_t> n) {
  // A raw vector's length is checked once, before any trial is charged.
  if (n) QUORUM_CHECK(check_raw_length(format_message("Task [{}]", {num(position)}), *n));
  Running stats;
  for (uint64_t i = 0; i < kTrials; ++i) {
    // Each trial is charged for n decimals, or one for a raw scalar.
    QUORUM_CHECK(charge_trial(n.value_or(1), kOpsPerDecimal, kOpsPerTrial));
    TaskOutputOwned raw = n ? TaskOutputOwned{systematic_vector(i, *n)}
                            : TaskOutputOwned{decimal_of(static_cast<double>(i) / 999.0)};
    auto output = task.compile_output(input, TaskOutput(std::move(raw)));
    if (!output.ok()) {
      return fail(
          "OD01: Task [{}]: output expression evaluation failed during distribution check (trial "
          "{}): {}",
          {num(position), num(i), output.error().display()});
    }
    // An output that is not a scalar leaves this check with nothing to measure, so it passes at
    // once.
    if (output.value().kind() != TaskOutputOwned::kScalar) return passed();
    stats.add(std::get<Decimal>(output.value().value));
  }
  if (stats.min > decimal_constant("0.01")) {
    return fail(
        "OD02: Task [{}]: output expression is biased \u2014 when given raw outputs ranging from "
        "0.0 to 1.0, the minimum compiled output was {} (expected near 0.0). The output "
        "expression should map the full range of raw task outputs to the full [0, 1] range.",
        {num(position), stats.min.to_string()});
  }
  if (stats.max < decimal_constant("0.99")) {
    return fail(
        "OD03: Task [{}]: output expression is biased \u2014 when given raw outputs ranging from "
        "0.0 to 1.0, the maximum compiled output was {} (expected near 1.0). The output "
        "expression should map the full range of raw task outputs to the full [0, 1] range.",
        {num(position), stats.max.to_string()});
  }
  const auto mean = stats.mean();
  // A sum that left the decimal range fails here as non-uniform, with the mean shown as
  // kBeyondRange.
  if (!mean || *mean < decimal_constant("0.4") || *mean > decimal_constant("0.6")) {
    return fail(
        "OD04: Task [{}]: output expression is non-uniform \u2014 the average compiled output was "
        "{} (expected near 0.5). The output expression should produce roughly uniform results "
        "across the [0, 1] range when given uniformly distributed raw outputs.",
        {num(position), mean_text(mean)});
  }
  return passed();
}

CheckResult<> run_vector_distribution(uint64_t position, const InputValue& input,
                                      const task::Task& task, RawForm raw, uint64_t n) {
  QUORUM_CHECK(check_raw_length(format_message("Task [{}]", {num(position)}), raw.count));
  // Made once the first output of n elements shows that they fit.
  std::vector<Running> stats;
  for (uint64_t i = 0; i < kTrials; ++i) {
    QUORUM_CHECK(charge_trial(raw.count, kOpsPerDecimal, kOpsPerTrial));
    TaskOutputOwned raw_result{raw.kind == RawForm::Kind::kMappedScalars
                                   ? mapped_scalar_vector(i, raw.count)
                                   : systematic_vector(i, raw.count)};
    auto output = task.compile_output(input, TaskOutput(std::move(raw_result)));
    if (!output.ok()) {
      // Trial 0 of mapped scalars is all zeros, so a failure there is reported as the zero-sum
      // case OD09 instead of OD05.
      if (raw.kind == RawForm::Kind::kMappedScalars && i == 0) {
        return fail(
            "OD09: Task [{}]: output expression fails when all mapped scalar outputs are zero "
            "(division by zero). The expression must handle the case where sum(output) == 0, "
            "e.g. use `x / sum(output) if sum(output) > 0 else 1.0 / len(output)`.",
            {num(position)});
      }
      return fail(
          "OD05: Task [{}]: output expression evaluation failed during distribution check (trial "
          "{}): {}",
          {num(position), num(i), output.error().display()});
    }
    if (output.value().kind() != TaskOutputOwned::kVector) return passed();
    const auto& v = std::get<decimal_readers::DecimalVec>(output.value().value);
    // A vector of another length also ends the check with success; so once stats exists, each
    // later trial adds exactly one value per element.
    if (v.size() != n) return passed();
    if (stats.empty()) stats.resize(n);
    for (uint64_t j = 0; j < n; ++j) stats[j].add(v[j]);
  }
  // With n == 0, resize(0) leaves stats empty, so both cases end here before any division by n.
  if (n == 0 || stats.empty()) return passed();
  // 1 / n and its 20% band; n is at most the output's length, far inside
  // the decimal range.
  const Decimal expected = Decimal::from_i64(1).div(Decimal::from_u64(n)).value();
  const Decimal lower = expected.mul(decimal_constant("0.8")).value();
  const Decimal upper = expected.mul(decimal_constant("1.2")).value();
  for (uint64_t j = 0; j < n; ++j) {
    const Running& s = stats[j];
    if (s.min > decimal_constant("0.01")) {
      return fail(
          "OD06: Task [{}], element [{}]: output expression is biased \u2014 when given "
          "systematic raw outputs, the minimum compiled value for this element was {} (expected "
          "near 0.0). Each element of the output vector should be able to reach values near 0.",
          {num(position), num(j), s.min.to_string()});
    }
    if (s.max < decimal_constant("0.99")) {
      return fail(
          "OD07: Task [{}], element [{}]: output expression is biased \u2014 when given "
          "systematic raw outputs, the maximum compiled value for this element was {} (expected "
          "near 1.0). Each element of the output vector should be able to reach values near 1.",
          {num(position), num(j), s.max.to_string()});
    }
    const auto mean = s.mean();
    if (!mean || *mean < lower || *mean > upper) {
      return fail(
          "OD08: Task [{}], element [{}]: output expression is non-uniform \u2014 the average "
          "compiled value for this element was {} (expected near {}). Each element should "
          "average around 1/{} when given uniformly distributed raw outputs.",
          {num(position), num(j), mean_text(mean), four_digits(expected), num(n)});
    }
  }
  return passed();
}

}  // namespace

CheckResult<> check_scalar_distribution(uint64_t position, const InputValue& input,
                                        const task::Task& task, std::optional<uint64_t> n,
                                        PassedDistributions& shared) {
  // Raw scalars and raw vectors of each length are told apart by the output
  // length the key holds.
  const uint64_t form = n ? *n + 1 : 0;
  if (shared.known(task, std::nullopt, form)) return passed();
  QUORUM_CHECK(run_scalar_distribution(position, input, task, n));
  // Recorded only after the trials passed, since any failure above returns first.
  shared.record(task, std::nullopt, form);
  return passed();
}

CheckResult<> check_vector_distribution(uint64_t position, const InputValue& input,
                                        const task::Task& task, RawForm raw, uint64_t n,
                                        PassedDistributions& shared) {
  if (shared.known(task, raw, n)) return passed();
  QUORUM_CHECK(run_vector_distribution(position, input, task, raw, n));
  shared.record(task, raw, n);
  return passed();
}

}  // namespace functions::check::check_output_expression

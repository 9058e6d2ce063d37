/*
 * Computes the three task-output specials over the output a Params carries: a plain copy, an L1
 * normalization or a linearly weighted sum. task_output_from_special first charges work per
 * decimal through decimal_count. It then dispatches on the output's kind to l1_normalize or
 * weighted_sum, applying them to each inner list of a list of lists. Every failure (no output, a
 * kind the special cannot take, a decimal range error) becomes the same unsupported_special error.
 */
#include "src/functions/expression/params.hpp"

#include "src/functions/expression/work_charges.hpp"

namespace functions::expression::params {

using decimal::Decimal;
using decimal_readers::DecimalVec;
using decimal_readers::DecimalVecVec;

// Scalars and errors break out of the switch to the final 1; a list of lists sums its inner sizes,
// so {{1,2},{3}} counts 3 and an empty list counts 0.
uint64_t decimal_count(const TaskOutputOwned& output) {
  switch (output.kind()) {
    case TaskOutputOwned::kVector:
      return std::get<DecimalVec>(output.value).size();
    case TaskOutputOwned::kVectors: {
      uint64_t n = 0;
      for (const DecimalVec& v : std::get<DecimalVecVec>(output.value)) n += v.size();
      return n;
    }
    case TaskOutputOwned::kScalar:
    case TaskOutputOwned::kErr:
      break;
  }
  return 1;
}

decimal::Result<DecimalVec> l1_normalize(const DecimalVec& v) {
  DecimalVec out;
  // Returning early on empty input keeps the all-zero branch below from dividing by a size of
  // zero.
  if (v.empty()) return out;
  out.reserve(v.size());
  Decimal sum = Decimal::from_u64(0);
  for (const Decimal& d : v) {
    auto s = sum.add(d.abs());
    if (!s.ok()) return base::err(s.error());
    sum = s.value();
  }
  // Reached only with at least one value; {0,0,0} yields three copies of 1/3.
  if (sum.is_zero()) {
    auto share = Decimal::from_u64(1).div(Decimal::from_u64(v.size()));
    if (!share.ok()) return base::err(share.error());
    out.assign(v.size(), share.value());
    return out;
  }
  // Signs are kept: {1,-3} has sum 4 and gives {0.25,-0.75}.
  for (const Decimal& d : v) {
    auto q = d.div(sum);
    if (!q.ok()) return base::err(q.error());
    out.push_back(q.value());
  }
  return out;
}

decimal::Result<Decimal> weighted_sum(const DecimalVec& v) {
  if (v.empty()) return Decimal::from_u64(0);
  // One value returns as is, because its weight i/(n-1) would divide by zero.
  if (v.size() == 1) return v[0];
  const Decimal last = Decimal::from_u64(v.size() - 1);
  Decimal sum = Decimal::from_u64(0);
  for (size_t i = 0; i < v.size(); ++i) {
    // Weights rise from 0 for the first value to 1 for the last: {2,4,6} is weighed 0, 0.5 and 1,
    // and sums to 8.
    auto w = Decimal::from_u64(i).div(last);
    if (!w.ok()) return base::err(w.error());
    auto p = v[i].mul(w.value());
    if (!p.ok()) return base::err(p.error());
    auto s = sum.add(p.value());
    if (!s.ok()) return base::err(s.error());
    sum = s.value();
  }
  return sum;
}

namespace {

using error::ExpressionError;

error::Result<TaskOutputOwned> unsupported() {
  return base::err(ExpressionError::unsupported_special());
}

// The arithmetic cannot leave the decimal range for the outputs that reach
// it (scores far inside it); should it, the special is refused.
template <class T>
error::Result<TaskOutputOwned> wrap(decimal::Result<T> r) {
  // The decimal error's own detail is dropped.
  if (!r.ok()) return unsupported();
  return TaskOutputOwned{std::move(r).value()};
}

}  // namespace

error::Result<TaskOutputOwned> task_output_from_special(special::Special s, const Params& params) {
  using special::Special;
  if (!params.output) return unsupported();
  const TaskOutputOwned& out = params.output->get();
  // Normalising takes an addition and a division a decimal, a weighted sum
  // a division, a multiplication and an addition.
  const uint64_t ops = s == Special::kTaskOutputL1Normalized  ? 2
                       : s == Special::kTaskOutputWeightedSum ? 3
                                                              : 0;
  // The charge comes before any kind is checked, so a normalized scalar costs 2 and a refused kind
  // is still charged; a 2x3 list of lists under weighted sum costs 3*6 = 18.
  if (!work_charges::charge_decimal_ops(ops * decimal_count(out))) {
    return base::err(ExpressionError::limit(base::CallBudget::exceeded_message()));
  }
  switch (s) {
    case Special::kOutput:
      return out;
    case Special::kTaskOutputL1Normalized:
      switch (out.kind()) {
        case TaskOutputOwned::kScalar:
        case TaskOutputOwned::kErr:
          // Normalizing a single value or an error leaves it unchanged.
          return out;
        case TaskOutputOwned::kVector:
          return wrap(l1_normalize(std::get<TaskOutputOwned::kVector>(out.value)));
        case TaskOutputOwned::kVectors: {
          DecimalVecVec result;
          for (const DecimalVec& inner : std::get<TaskOutputOwned::kVectors>(out.value)) {
            auto n = l1_normalize(inner);
            // One failing inner list fails the whole output, as wrap does.
            if (!n.ok()) return unsupported();
            result.push_back(std::move(n).value());
          }
          return TaskOutputOwned{std::move(result)};
        }
      }
      break;
    case Special::kTaskOutputWeightedSum:
      switch (out.kind()) {
        case TaskOutputOwned::kVector:
          return wrap(weighted_sum(std::get<TaskOutputOwned::kVector>(out.value)));
        // Each inner list collapses to one sum, so a list of lists becomes a single list.
        case TaskOutputOwned::kVectors: {
          DecimalVec result;
          for (const DecimalVec& inner : std::get<TaskOutputOwned::kVectors>(out.value)) {
            auto w = weighted_sum(inner);
            if (!w.ok()) return unsupported();
            result.push_back(w.value());
          }
          return TaskOutputOwned{std::move(result)};
        }
        default:
          return unsupported();
      }
    default:
      break;
  }
  // Every other special, such as input, ends here.
  return unsupported();
}

}  // namespace functions::expression::params

/*
 * Flattens either form of a weights list into (weight, invert) pairs.
 */
#include "src/weights/weights.hpp"

namespace weights {

std::vector<std::pair<decimal::Decimal, bool>> Weights::to_weights_and_invert() const {
  std::vector<std::pair<decimal::Decimal, bool>> out;
  // std::get_if selects the plain-list alternative; the variant has only two alternatives, so the
  // else branch always holds the entry list.
  if (const auto* plain = std::get_if<decimal_readers::DecimalVec>(&value)) {
    out.reserve(plain->size());
    for (const decimal::Decimal& w : *plain) out.emplace_back(w, false);
  } else {
    const auto& entries = std::get<std::vector<WeightsEntry>>(value);
    out.reserve(entries.size());
    for (const WeightsEntry& e : entries) out.emplace_back(e.weight, e.invert.value_or(false));
  }
  return out;
}

}  // namespace weights

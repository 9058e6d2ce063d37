#include "src/weights/weights.hpp"

#include "src/random_values.hpp"

namespace weights {

rng::BuildResult<WeightsEntry> WeightsEntry::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<WeightsEntry>(u, [&]() -> rng::BuildResult<WeightsEntry> {
    WeightsEntry out;
    auto weight = random_values::random_decimal(u);
    if (!weight.ok()) return base::err(weight.error());
    out.weight = weight.value();
    auto invert = u.optional([](rng::Unstructured& v) { return v.boolean(); });
    if (!invert.ok()) return base::err(invert.error());
    out.invert = invert.value();
    return out;
  });
}

std::vector<std::pair<decimal::Decimal, bool>> Weights::to_weights_and_invert() const {
  std::vector<std::pair<decimal::Decimal, bool>> out;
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

rng::BuildResult<Weights> Weights::random(rng::Unstructured& u) {
  return rng::with_recursion_guard<Weights>(u, [&]() -> rng::BuildResult<Weights> {
    Weights out;
    if (u.choose(2) == 0) {
      auto plain = random_values::random_decimal_vec(u);
      if (!plain.ok()) return base::err(plain.error());
      out.value = std::move(plain).value();
    } else {
      auto entries = u.list(WeightsEntry::random);
      if (!entries.ok()) return base::err(entries.error());
      out.value = std::move(entries).value();
    }
    return out;
  });
}

}  // namespace weights

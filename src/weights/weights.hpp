// weights::Weights: a list of exact-decimal weights, one per member of
// whatever holds it (a swarm's agents, an inline profile's tasks), each
// possibly marked inverted. The holders check count, range and sign; this
// record owns no rule about the values.
//
// An untagged union tried in order on the buffered value:
//  1. a plain list of decimals, read by decimal_readers::VecDecimalVisitor;
//  2. a list of WeightsEntry.
// When neither reads, the failure is "data did not match any variant of
// untagged enum Weights" (the attempts' own errors are dropped). The variants
// stay distinct: a plain list is written back as a list of floats, an entry
// list as [{"weight": w} or {"weight": w, "invert": b}, ...].
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lib/decimal/decimal.hpp"
#include "lib/record/record.hpp"
#include "src/decimal_readers.hpp"

namespace weights {

struct WeightsEntry {
  decimal::Decimal weight;
  std::optional<bool> invert;  // absent or null: not given

  static constexpr std::string_view record_name = "WeightsEntry";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(
      record::field<&WeightsEntry::weight, decimal_readers::NumericDecimalVisitor>("weight"),
      record::field<&WeightsEntry::invert>("invert"));

  friend bool operator==(const WeightsEntry&, const WeightsEntry&) = default;
};

struct Weights {
  std::variant<decimal_readers::DecimalVec, std::vector<WeightsEntry>> value;
  static constexpr auto union_form = record::untagged<2>("Weights");
  static constexpr bool random_guard = true;

  // One (weight, invert) pair per item, in order: a plain list gives
  // (w, false); an entry list (w, invert), false where invert was not given.
  std::vector<std::pair<decimal::Decimal, bool>> to_weights_and_invert() const;

  friend bool operator==(const Weights&, const Weights&) = default;
};

}  // namespace weights

// FittingStats: the statistics of the fitting that produced a computed
// profile: the loss reached and four counters as the service reports them.
//
// Written {"loss": float, "executions", "starts", "rounds", "errors": int};
// all five keys required when read, "loss" by the shared one-decimal reader
// (an int exactly, a float through the decimal conversion). A plain value.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/decimal/decimal.hpp"
#include "lib/record/random.hpp"
#include "lib/record/record.hpp"
#include "src/decimal_readers.hpp"

namespace functions::profiles::computations::response::fitting_stats {

struct FittingStats {
  decimal::Decimal loss;
  uint64_t executions = 0;
  uint64_t starts = 0;
  uint64_t rounds = 0;
  uint64_t errors = 0;

  static constexpr std::string_view record_name = "FittingStats";
  static constexpr bool random_guard = true;
  static constexpr auto fields = record::fields(
      record::field<&FittingStats::loss, decimal_readers::NumericDecimalVisitor>("loss"),
      record::field<&FittingStats::executions>("executions").draw(record::draws::u16),
      record::field<&FittingStats::starts>("starts").draw(record::draws::u16),
      record::field<&FittingStats::rounds>("rounds").draw(record::draws::u16),
      record::field<&FittingStats::errors>("errors").draw(record::draws::u16));

  friend bool operator==(const FittingStats&, const FittingStats&) = default;
};

}  // namespace functions::profiles::computations::response::fitting_stats

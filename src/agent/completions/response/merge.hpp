// Sums of the streamed-chunk merges: token counts and exact decimals.
//
// A merge adds the later chunk's counts and costs into the accumulated ones.
// Both kinds of sum are checked: a count past 2^64 - 1 or a decimal past the
// decimal type's range fails with decimal::Error::kAdditionOverflow ("Addition
// overflowed") rather than wrapping to a small wrong total. The value being
// summed into is left unchanged by a failing sum; its owner discards the
// partly merged record.
#pragma once

#include <cstdint>
#include <optional>

#include "lib/base/result.hpp"
#include "lib/decimal/decimal.hpp"

namespace agent::completions::response::merge {

using Status = base::Result<base::Unit, decimal::Error>;
inline Status ok() { return base::Unit{}; }

inline Status add_count(uint64_t& into, uint64_t later) {
  if (__builtin_add_overflow(into, later, &into)) {
    into -= later;  // undo the wrapped sum: the value stays as it was
    return base::err(decimal::Error::kAdditionOverflow);
  }
  return ok();
}

// Both present: the sum; only the later one: the later value; otherwise unchanged.
inline Status add_optional_count(std::optional<uint64_t>& into,
                                 const std::optional<uint64_t>& later) {
  if (!later) return ok();
  if (!into) {
    into = later;
    return ok();
  }
  return add_count(*into, *later);
}

inline Status add_decimal(decimal::Decimal& into, const decimal::Decimal& later) {
  auto sum = into.add(later);
  if (!sum.ok()) return base::err(sum.error());
  into = sum.value();
  return ok();
}

}  // namespace agent::completions::response::merge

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
#include <unordered_map>
#include <vector>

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

// Merges each later item, in order, into the first item of `into` with the
// same index (items appended by this merge included), or appends a copy of
// it: merge_into(into_item, later_item) -> Status. The list is never
// reordered. Long lists find the first match through a table of first
// positions instead of a scan, so hostile lengths stay linear.
template <class T, class IndexOf, class MergeInto>
Status merge_by_index(std::vector<T>& into, const std::vector<T>& later, IndexOf index_of,
                      MergeInto merge_into) {
  constexpr size_t kScanLimit = size_t{1} << 14;  // comparisons a plain scan may make
  if (into.size() * later.size() <= kScanLimit) {
    for (const T& item : later) {
      const uint64_t index = index_of(item);
      T* match = nullptr;
      for (T& existing : into) {
        if (index_of(existing) == index) {
          match = &existing;
          break;
        }
      }
      if (match) {
        QUORUM_CHECK(merge_into(*match, item));
      } else {
        into.push_back(item);
      }
    }
    return ok();
  }
  std::unordered_map<uint64_t, size_t> first;
  first.reserve(into.size() + later.size());
  for (size_t i = 0; i < into.size(); ++i) first.try_emplace(index_of(into[i]), i);
  for (const T& item : later) {
    auto [at, added] = first.try_emplace(index_of(item), into.size());
    if (added) {
      into.push_back(item);
    } else {
      QUORUM_CHECK(merge_into(into[at->second], item));
    }
  }
  return ok();
}

}  // namespace agent::completions::response::merge

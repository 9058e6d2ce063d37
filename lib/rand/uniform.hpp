// Uniform integer ranges and shuffles over any generator with next_u32() and
// next_u64() (ChaCha12Rng, ThreadRng).
//
// Ranges are unbiased: a draw is scaled by a widening multiplication and the
// few draws that would favour some values are rejected and redrawn (Lemire's
// method), so the number of draws per value is not fixed.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "lib/base/fault.hpp"

namespace rng {

template <class G>
concept Generator = requires(G g) {
  { g.next_u32() } -> std::same_as<uint32_t>;
  { g.next_u64() } -> std::same_as<uint64_t>;
};

// Uniform in [lo, hi], both ends included. Requires: lo <= hi.
template <Generator G>
uint64_t uniform_u64(G& g, uint64_t lo, uint64_t hi) {
  if (lo > hi) QUORUM_FAULT("uniform_u64: empty range");
  const uint64_t span = hi - lo + 1;  // 0 stands for the full 2^64 range
  if (span == 0) return g.next_u64();
  // Values of the low product half below `threshold` would bias the result.
  const uint64_t threshold = (0 - span) % span;
  while (true) {
    const unsigned __int128 m = static_cast<unsigned __int128>(g.next_u64()) * span;
    if (static_cast<uint64_t>(m) >= threshold) return lo + static_cast<uint64_t>(m >> 64);
  }
}

// Uniform in [lo, hi], both ends included. Requires: lo <= hi.
template <Generator G>
int64_t uniform_i64(G& g, int64_t lo, int64_t hi) {
  if (lo > hi) QUORUM_FAULT("uniform_i64: empty range");
  // Offsets from lo are computed in unsigned arithmetic, where they cannot
  // overflow.
  const uint64_t width = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
  const uint64_t offset = uniform_u64(g, 0, width);
  return static_cast<int64_t>(static_cast<uint64_t>(lo) + offset);
}

// Uniform in [0, n). Requires: n > 0.
template <Generator G>
size_t uniform_index(G& g, size_t n) {
  if (n == 0) QUORUM_FAULT("uniform_index: empty range");
  return static_cast<size_t>(uniform_u64(g, 0, static_cast<uint64_t>(n) - 1));
}

// A uniform random permutation (Fisher-Yates, from the back).
template <Generator G, class T>
void shuffle(G& g, std::span<T> items) {
  for (size_t i = items.size(); i > 1; --i) {
    const size_t j = uniform_index(g, i);
    std::swap(items[i - 1], items[j]);
  }
}

// Moves a uniform random selection of min(amount, size) items, in random
// order, to the front; the rest stay behind it in unspecified order.
// Returns the number of items selected.
template <Generator G, class T>
size_t partial_shuffle(G& g, std::span<T> items, size_t amount) {
  const size_t n = amount < items.size() ? amount : items.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t j = i + uniform_index(g, items.size() - i);
    std::swap(items[i], items[j]);
  }
  return n;
}

}  // namespace rng

// The random machinery every example input generator shares: child
// generators, unit fractions, and the schedule that walks a kind's variants.
//
// Every generator is a ChaCha12 generator. A child is seeded, through the
// PCG32 seed expansion, with the parent's next 64-bit output, so a whole
// generator tree and the values it yields are fixed by the root's seed.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

#include "lib/rand/chacha.hpp"
#include "lib/rand/uniform.hpp"

namespace functions::check::example_inputs {

using Rng = rng::ChaCha12Rng;

// A generator seeded from `parent`'s next 64-bit output.
Rng child_rng(Rng& parent);

// A uniform float in [0, 1): the top 52 bits of one 64-bit draw as the
// fraction bits of a value in [1, 2), minus 1.
template <rng::Generator G>
double unit_fraction(G& g) {
  const uint64_t bits = (g.next_u64() >> 12) | 0x3FF0000000000000ULL;
  return std::bit_cast<double>(bits) - 1.0;
}

// Variant indices visited in runs: each run yields every entry once, in a
// fresh uniformly random order.
//
// Invariants:
//  1. The entries are shuffled at construction and again at the start of
//     every later run, only when there are at least two.
//  2. An empty schedule yields nothing, forever.
class Schedule {
 public:
  Schedule() = default;
  // Entries 0 .. k-1, shuffled with `g`. Requires: k < 2^32 (the size limits
  // of generation keep every schedule far below it).
  static Schedule of_size(uint64_t k, Rng& g);
  // The given entries, shuffled with `g`.
  static Schedule of_entries(std::vector<uint32_t> entries, Rng& g);

  // The next entry, reshuffling with `g` first when a run has ended.
  std::optional<uint32_t> next(Rng& g);
  size_t size() const { return entries_.size(); }

 private:
  void shuffle(Rng& g);

  std::vector<uint32_t> entries_;
  size_t position_ = 0;
};

// A schedule with the generator it draws from: the state of every kind
// generator whose variants need nothing else.
struct Cycle {
  Schedule schedule;
  Rng rng;

  Cycle(uint64_t k, Rng g) : rng(std::move(g)) { schedule = Schedule::of_size(k, rng); }
  std::optional<uint32_t> next() { return schedule.next(rng); }
};

}  // namespace functions::check::example_inputs

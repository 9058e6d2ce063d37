/*
 * Implements child generators and the Schedule. Entries are filled with 0 .. k-1, shuffled once at
 * construction, and reshuffled by next each time a run is used up.
 */
#include "src/functions/check/example_inputs/schedule.hpp"

#include <span>

#include "lib/base/fault.hpp"
#include "lib/rand/uniform.hpp"

namespace functions::check::example_inputs {

Rng child_rng(Rng& parent) { return Rng::seed_from_u64(parent.next_u64()); }

Schedule Schedule::of_size(uint64_t k, Rng& g) {
  // Entries are 32-bit, so a larger k could not be represented; the call faults instead.
  if (k > UINT32_MAX) QUORUM_FAULT("example input schedule beyond 2^32 entries");
  std::vector<uint32_t> entries(static_cast<size_t>(k));
  for (uint32_t i = 0; i < entries.size(); ++i) entries[i] = i;
  return of_entries(std::move(entries), g);
}

Schedule Schedule::of_entries(std::vector<uint32_t> entries, Rng& g) {
  Schedule s;
  s.entries_ = std::move(entries);
  s.shuffle(g);
  return s;
}

void Schedule::shuffle(Rng& g) {
  if (entries_.size() > 1) rng::shuffle(g, std::span<uint32_t>(entries_));
}

std::optional<uint32_t> Schedule::next(Rng& g) {
  if (entries_.empty()) return std::nullopt;
  // The reshuffle happens on the call after a run ends, drawing from whichever generator the
  // caller passes then.
  if (position_ == entries_.size()) {
    shuffle(g);
    position_ = 0;
  }
  return entries_[position_++];
}

}  // namespace functions::check::example_inputs

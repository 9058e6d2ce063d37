/*
 * Builds the anyOf generator: one child generator per member, and a shuffled schedule that picks
 * which member supplies each value, so every member gets the same number of turns.
 */
#include "src/functions/check/example_inputs/any_of.hpp"

#include <algorithm>

#include "lib/base/fault.hpp"
#include "src/functions/check/example_inputs/multi.hpp"
#include "src/functions/check/example_inputs/saturating.hpp"

namespace functions::check::example_inputs::any_of {

using expression::input_schema::AnyOfInputSchema;
using expression::input_value::InputValue;

Generator::Generator(std::vector<std::unique_ptr<multi::Generator>> members, Schedule schedule,
                     Rng rng)
    : members_(std::move(members)), schedule_(std::move(schedule)), rng_(std::move(rng)) {}
Generator::Generator(Generator&&) noexcept = default;
Generator& Generator::operator=(Generator&&) noexcept = default;
Generator::~Generator() = default;

std::optional<InputValue> Generator::next() {
  const auto entry = schedule_.next(rng_);
  if (!entry) return std::nullopt;
  // An empty schedule, as with no members, gives nothing before any member is indexed.
  return members_[*entry]->next();
}

Generator generate(const AnyOfInputSchema& schema, Rng g, optional::Counts& counts) {
  uint64_t largest = 0;
  // Every member is counted before any child generator is built; m is the largest member count, so
  // each member gets as many turns as the member with the most distinct values.
  for (const auto& member : schema.any_of) largest = std::max(largest, counts.of(member));
  std::vector<std::unique_ptr<multi::Generator>> members;
  members.reserve(schema.any_of.size());
  for (const auto& member : schema.any_of) {
    members.push_back(
        std::make_unique<multi::Generator>(multi::generate(member, child_rng(g), counts)));
  }
  // The schedule holds members times m entries. The saturating product keeps an overflow above the
  // 2^32 limit, and passing that limit is a fault, not a check failure. Example: 3 members with m
  // = 4 give [0,0,0,0,1,1,1,1,2,2,2,2] before the shuffle.
  const uint64_t total = saturating_mul(schema.any_of.size(), largest);
  if (total > UINT32_MAX) QUORUM_FAULT("example input schedule beyond 2^32 entries");
  std::vector<uint32_t> entries;
  entries.reserve(total);
  for (uint32_t i = 0; i < schema.any_of.size(); ++i) entries.insert(entries.end(), largest, i);
  Schedule schedule = Schedule::of_entries(std::move(entries), g);
  return Generator(std::move(members), std::move(schedule), std::move(g));
}

}  // namespace functions::check::example_inputs::any_of

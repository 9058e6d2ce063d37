/*
 * Builds example arrays from a few distinct lengths, each length with its own element generator
 * per position, and a shuffled schedule that picks each array's length.
 */
#include "src/functions/check/example_inputs/array.hpp"

#include "src/functions/check/example_inputs/multi.hpp"
#include "src/functions/check/example_inputs/saturating.hpp"

namespace functions::check::example_inputs::array {

using expression::input_schema::ArrayInputSchema;
using expression::input_value::InputValue;

std::vector<uint64_t> distinct_lengths(std::optional<uint64_t> min_items,
                                       std::optional<uint64_t> max_items) {
  // Example: minItems 3 alone gives lo 3, hi 13 and mid 8, so [3, 8, 13]; maxItems 4 alone gives
  // lo 0, mid 2 and hi 4, so [0, 2, 4].
  uint64_t lo = 0;
  uint64_t hi = 10;
  if (min_items) {
    lo = *min_items;
    hi = max_items ? *max_items : saturating_add(lo, 10);
  } else if (max_items) {
    hi = *max_items;
    lo = hi >= 10 ? hi - 10 : 0;
  }
  const uint64_t mid = (lo & hi) + ((lo ^ hi) >> 1);  // (lo + hi) / 2 without overflow
  std::vector<uint64_t> out{lo};
  if (mid != lo) out.push_back(mid);
  // Duplicates are dropped, so lo 0 and hi 1 give mid 0 and only [0, 1].
  if (hi != lo && hi != mid) out.push_back(hi);
  return out;
}

Generator::Generator(std::vector<uint64_t> lengths,
                     std::vector<std::vector<std::unique_ptr<multi::Generator>>> elements,
                     Schedule schedule, Rng rng)
    : lengths_(std::move(lengths)),
      elements_(std::move(elements)),
      schedule_(std::move(schedule)),
      rng_(std::move(rng)) {}
Generator::Generator(Generator&&) noexcept = default;
Generator& Generator::operator=(Generator&&) noexcept = default;
Generator::~Generator() = default;

std::optional<InputValue> Generator::next() {
  // The schedule has one entry per distinct length, and there is at least one.
  const uint32_t entry = *schedule_.next(rng_);
  InputValue::Array items;
  items.reserve(elements_[entry].size());
  // Every position is still stepped when one item fails, so all of the length's element generators
  // advance together.
  bool complete = true;
  for (auto& element : elements_[entry]) {
    auto value = element->next();
    if (value) {
      items.push_back(std::move(*value));
    } else {
      complete = false;
    }
  }
  if (!complete) return std::nullopt;
  return InputValue{std::move(items)};
}

Generator generate(const ArrayInputSchema& schema, Rng g, optional::Counts& counts) {
  std::vector<uint64_t> lengths = distinct_lengths(schema.min_items, schema.max_items);
  // Generators are not shared between lengths, so arrays of length 3 and of length 8 draw their
  // items from different generators; a length of 0 gets no element generators and always yields an
  // empty array.
  std::vector<std::vector<std::unique_ptr<multi::Generator>>> elements(lengths.size());
  for (size_t i = 0; i < lengths.size(); ++i) {
    elements[i].reserve(lengths[i]);
    for (uint64_t position = 0; position < lengths[i]; ++position) {
      elements[i].push_back(
          std::make_unique<multi::Generator>(multi::generate(*schema.items, child_rng(g), counts)));
    }
  }
  // The length schedule is built only after every element generator has taken its child generator
  // from g.
  Schedule schedule = Schedule::of_size(lengths.size(), g);
  return Generator(std::move(lengths), std::move(elements), std::move(schedule), std::move(g));
}

}  // namespace functions::check::example_inputs::array

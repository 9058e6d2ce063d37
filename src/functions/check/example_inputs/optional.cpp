/*
 * Counts the distinct example inputs of each schema node and builds the sources of optional
 * properties. Counts::of memoises compute by node address, and compute recurses through of for
 * anyOf members, object properties and array items, so a node reached from many places is counted
 * once. generate sizes a Source's schedule from that count. Source::next then lets each schedule
 * entry decide whether to forward the inner generator's value or yield nothing.
 */
#include "src/functions/check/example_inputs/optional.hpp"

#include <algorithm>

#include "src/functions/check/example_inputs/array.hpp"
#include "src/functions/check/example_inputs/integer.hpp"
#include "src/functions/check/example_inputs/multi.hpp"
#include "src/functions/check/example_inputs/number.hpp"
#include "src/functions/check/example_inputs/object.hpp"
#include "src/functions/check/example_inputs/saturating.hpp"

namespace functions::check::example_inputs::optional {

using namespace expression::input_schema;
using expression::input_value::InputValue;

uint64_t Counts::of(const InputSchema& schema) {
  if (auto it = memo_.find(&schema); it != memo_.end()) return it->second;
  // The result is stored only after compute returns, because compute itself calls of for child
  // nodes.
  const uint64_t n = compute(schema);
  memo_.emplace(&schema, n);
  return n;
}

uint64_t Counts::compute(const InputSchema& schema) {
  // ORDER InputSchemaKind
  switch (schema.kind()) {
    case InputSchema::Kind::kAnyOf: {
      const auto& members = std::get<AnyOfInputSchema>(schema.value).any_of;
      uint64_t largest = 0;
      for (const auto& m : members) largest = std::max(largest, of(m));
      // Members counting 2, 4 and 3 give 3 * 4 = 12; without members, largest stays 0 and so does
      // the product.
      return saturating_mul(members.size(), largest);
    }
    case InputSchema::Kind::kObject:
      return object::permutations(std::get<ObjectInputSchema>(schema.value), *this);
    case InputSchema::Kind::kArray: {
      const auto& a = std::get<ArrayInputSchema>(schema.value);
      // Items of count 2 with three distinct lengths give 2 * 3 = 6.
      return saturating_mul(of(*a.items), array::distinct_lengths(a.min_items, a.max_items).size());
    }
    case InputSchema::Kind::kString: {
      const auto& s = std::get<StringInputSchema>(schema.value);
      return s.enum_ ? s.enum_->size() : 2;
    }
    case InputSchema::Kind::kInteger: {
      const auto& s = std::get<IntegerInputSchema>(schema.value);
      return integer::variants(s.minimum, s.maximum).size();
    }
    case InputSchema::Kind::kNumber: {
      const auto& s = std::get<NumberInputSchema>(schema.value);
      return number::variants(s.minimum, s.maximum).size();
    }
    case InputSchema::Kind::kBoolean:
      return 2;
    case InputSchema::Kind::kImage:
      return 4;
    case InputSchema::Kind::kAudio:
      return 2;
    case InputSchema::Kind::kVideo:
      return 2;
    case InputSchema::Kind::kFile:
      return 16;
  }
  return 0;
}

uint64_t inner_permutations(const InputSchema& schema) {
  Counts counts;
  return counts.of(schema);
}

Source::Source(uint64_t threshold, Schedule schedule, std::unique_ptr<multi::Generator> inner,
               Rng rng)
    : threshold_(threshold),
      schedule_(std::move(schedule)),
      inner_(std::move(inner)),
      rng_(std::move(rng)) {}
Source::Source(Source&&) noexcept = default;
Source& Source::operator=(Source&&) noexcept = default;
Source::~Source() = default;

std::optional<InputValue> Source::next() {
  const auto entry = schedule_.next(rng_);
  // Entries run 0 .. 2a-1, so exactly a of every 2a steps pass. With a = 3, entries 0, 1 and 2
  // yield a value and 3, 4 and 5 do not. An empty schedule (a = 0) leaves the property out.
  if (!entry || *entry >= threshold_) return std::nullopt;
  return inner_->next();
}

Source generate(const InputSchema& schema, Rng c, Counts& counts) {
  const uint64_t a = counts.of(schema);
  // The schedule is shuffled with c before c seeds the inner generator, and c is then kept by the
  // source; this order fixes the values a given seed yields.
  Schedule schedule = Schedule::of_size(saturating_mul(a, 2), c);
  Rng inner_rng = child_rng(c);
  auto inner =
      std::make_unique<multi::Generator>(multi::generate(schema, std::move(inner_rng), counts));
  return Source(a, std::move(schedule), std::move(inner), std::move(c));
}

}  // namespace functions::check::example_inputs::optional

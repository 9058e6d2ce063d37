// Example arrays: the shortest, middle and longest allowed length, each
// length with its own element generators, one per position.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "src/functions/check/example_inputs/optional.hpp"
#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::array {

// lo and hi: minItems and maxItems (else lo + 10, saturating); only maxItems:
// hi - 10 (0 when hi < 10) and hi; neither: 0 and 10. Then lo, the middle
// (lo + hi) / 2 rounded down when it differs from lo, and hi when it differs
// from both. minItems above maxItems is kept as given ([5, 4, 3]).
std::vector<uint64_t> distinct_lengths(std::optional<uint64_t> min_items,
                                       std::optional<uint64_t> max_items);

class Generator {
 public:
  Generator(std::vector<uint64_t> lengths,
            std::vector<std::vector<std::unique_ptr<multi::Generator>>> elements, Schedule schedule,
            Rng rng);
  Generator(Generator&&) noexcept;
  Generator& operator=(Generator&&) noexcept;
  ~Generator();

  // An array of the scheduled length, each item the next value of its
  // position's generator. Nothing when an item has no value.
  std::optional<expression::input_value::InputValue> next();

 private:
  std::vector<uint64_t> lengths_;
  std::vector<std::vector<std::unique_ptr<multi::Generator>>> elements_;  // per length
  Schedule schedule_;
  Rng rng_;
};

// In order: the distinct lengths; for each length and position, a child
// generator from `g` and its element generator; the length schedule,
// shuffled with `g`.
// Requires: the size limits of generation hold for `schema`; it outlives the
// generator.
Generator generate(const expression::input_schema::ArrayInputSchema& schema, Rng g,
                   optional::Counts& counts);

}  // namespace functions::check::example_inputs::array

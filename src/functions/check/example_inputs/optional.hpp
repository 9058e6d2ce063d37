// The number of distinct example inputs of a schema, and the source of an
// optional object property: present with its inner generator's values half
// of the time, absent the other half.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::multi {
class Generator;
}

namespace functions::check::example_inputs::optional {

// The distinct example input count of each schema node, computed once per
// node: building a generator tree asks for the count of one schema node at
// every array position and optional slot that holds it.
//
// Requires: the schemas asked for outlive the table (nodes are keyed by
// address).
class Counts {
 public:
  // Saturating: anyOf the member count times the largest member count (0
  // without members); object object::permutations; array the item count
  // times the number of distinct lengths; string the enum's length, else 2;
  // integer and number their candidate count; boolean 2, image 4, audio 2,
  // video 2, file 16.
  uint64_t of(const expression::input_schema::InputSchema& schema);

 private:
  uint64_t compute(const expression::input_schema::InputSchema& schema);
  std::unordered_map<const expression::input_schema::InputSchema*, uint64_t> memo_;
};

// The distinct example input count of `schema` (saturating).
uint64_t inner_permutations(const expression::input_schema::InputSchema& schema);

// An optional property's values. With a = the property schema's count, the
// schedule holds 2a entries; an entry below a yields the inner generator's
// next value, any other entry nothing. So each run of 2a steps holds the
// property a times and leaves it out a times; with a = 0 it is always
// absent.
class Source {
 public:
  Source(Source&&) noexcept;
  Source& operator=(Source&&) noexcept;
  ~Source();

  std::optional<expression::input_value::InputValue> next();

 private:
  friend Source generate(const expression::input_schema::InputSchema&, Rng, Counts&);
  Source(uint64_t threshold, Schedule schedule, std::unique_ptr<multi::Generator> inner, Rng rng);

  uint64_t threshold_;
  Schedule schedule_;
  std::unique_ptr<multi::Generator> inner_;
  Rng rng_;
};

// In order: a = the count; the schedule of 2a entries shuffled with `c`; the
// inner generator's own generator from `c`'s next 64-bit output; the inner
// generator. The source keeps `c` for its reshuffles.
// Requires: the size limits of generation hold for `schema`; it outlives the
// source.
Source generate(const expression::input_schema::InputSchema& schema, Rng c, Counts& counts);

}  // namespace functions::check::example_inputs::optional

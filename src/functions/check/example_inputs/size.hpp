// The size of a schema's example input generator tree and of the values it
// yields, computed from the schema alone (saturating), so that a schema
// whose generators would not fit in memory is refused before anything is
// built.
#pragma once

#include <cstdint>

#include "src/functions/check/example_inputs/optional.hpp"
#include "src/functions/expression/input_schema.hpp"

namespace functions::check::example_inputs {

struct GeneratorSize {
  // Kind generators and optional slots of the tree: an array holds one
  // subtree per position of every distinct length, an anyOf one per member.
  uint64_t generators = 0;
  // Entries of all schedules (an optional property holds twice its count,
  // an anyOf its member count times its largest member count).
  uint64_t schedule_entries = 0;
  // An upper bound of the bytes one example input holds (texts, keys and a
  // fixed overhead per value), for the longest array lengths and the
  // largest anyOf member.
  uint64_t input_bytes = 0;
};

GeneratorSize generator_size(const expression::input_schema::InputSchema& schema,
                             optional::Counts& counts);

}  // namespace functions::check::example_inputs

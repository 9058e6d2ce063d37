// Example values of an anyOf schema: every member in turn, each as often as
// the member with the most distinct values needs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "src/functions/check/example_inputs/optional.hpp"
#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::any_of {

class Generator {
 public:
  Generator(std::vector<std::unique_ptr<multi::Generator>> members, Schedule schedule, Rng rng);
  Generator(Generator&&) noexcept;
  Generator& operator=(Generator&&) noexcept;
  ~Generator();

  // The next value of the scheduled member; nothing without members or when
  // that member gives nothing.
  std::optional<expression::input_value::InputValue> next();

 private:
  std::vector<std::unique_ptr<multi::Generator>> members_;
  Schedule schedule_;
  Rng rng_;
};

// In order: m = the largest member count; per member a child generator from
// `g` and its generator; a schedule holding each member index m times
// (members in order), shuffled with `g`.
// Requires: the size limits of generation hold for `schema`; it outlives the
// generator.
Generator generate(const expression::input_schema::AnyOfInputSchema& schema, Rng g,
                   optional::Counts& counts);

}  // namespace functions::check::example_inputs::any_of

// Example objects: one slot per schema property, in the schema's order;
// required properties always hold a value, optional ones come and go.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "src/functions/check/example_inputs/optional.hpp"
#include "src/functions/check/example_inputs/schedule.hpp"
#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::check::example_inputs::object {

// 1 without properties; else the largest property count, where a required
// property counts its schema's count and an optional one twice that
// (saturating).
uint64_t permutations(const expression::input_schema::ObjectInputSchema& schema,
                      optional::Counts& counts);
uint64_t permutations(const expression::input_schema::ObjectInputSchema& schema);

// Whether `name` is in the schema's required list (exact text).
bool is_required(const expression::input_schema::ObjectInputSchema& schema, std::string_view name);

struct Required {
  std::unique_ptr<multi::Generator> generator;
};
using FieldSource = std::variant<Required, optional::Source>;

struct FieldSlot {
  std::string_view name;  // borrowed from the schema
  FieldSource source;

  FieldSlot(std::string_view name, FieldSource source);
  FieldSlot(FieldSlot&&) noexcept;
  FieldSlot& operator=(FieldSlot&&) noexcept;
  ~FieldSlot();
};

// Requires: the schema outlives the generator (property names are borrowed).
class Generator {
 public:
  explicit Generator(std::vector<FieldSlot> slots) : slots_(std::move(slots)) {}

  // A new object whose keys follow the schema's order; a property without a
  // value is left out. Nothing when a required property has no value: the
  // object cannot be made (its schema admits no value).
  std::optional<expression::input_value::InputValue> next();

 private:
  std::vector<FieldSlot> slots_;
};

// For each property in order: a child generator from `g`, then a required
// source (multi::generate) or an optional one (optional::generate). The
// object keeps no generator of its own.
Generator generate(const expression::input_schema::ObjectInputSchema& schema, Rng g,
                   optional::Counts& counts);

}  // namespace functions::check::example_inputs::object

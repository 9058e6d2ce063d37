/*
 * Builds example objects from an object schema. generate gives each property one slot with its own
 * child generator, and Generator::next asks every slot for a value and assembles the present ones
 * in schema order. Required slots draw from a multi generator, while optional ones draw from an
 * optional::Source that is present half the time. permutations reads the same shared Counts table
 * that the optional sources are sized from.
 */
#include "src/functions/check/example_inputs/object.hpp"

#include <algorithm>

#include "src/functions/check/example_inputs/multi.hpp"
#include "src/functions/check/example_inputs/saturating.hpp"

namespace functions::check::example_inputs::object {

using expression::input_schema::ObjectInputSchema;
using expression::input_value::InputValue;

// A schema without a required list has no required property; otherwise the lookup is a linear scan
// of that list.
bool is_required(const ObjectInputSchema& schema, std::string_view name) {
  if (!schema.required) return false;
  return std::find(schema.required->begin(), schema.required->end(), name) !=
         schema.required->end();
}

uint64_t permutations(const ObjectInputSchema& schema, optional::Counts& counts) {
  // Takes the largest, not the product: a required property with 3 values and an optional one with
  // 2 give max(3, 2 * 2) = 4.
  if (schema.properties.entries.empty()) return 1;
  uint64_t largest = 0;
  for (const auto& [name, property] : schema.properties.entries) {
    const uint64_t n = counts.of(property);
    largest = std::max(largest, is_required(schema, name) ? n : saturating_mul(n, 2));
  }
  return largest;
}

uint64_t permutations(const ObjectInputSchema& schema) {
  optional::Counts counts;
  return permutations(schema, counts);
}

FieldSlot::FieldSlot(std::string_view name, FieldSource source)
    : name(name), source(std::move(source)) {}
FieldSlot::FieldSlot(FieldSlot&&) noexcept = default;
FieldSlot& FieldSlot::operator=(FieldSlot&&) noexcept = default;
FieldSlot::~FieldSlot() = default;

std::optional<InputValue> Generator::next() {
  InputValue::Object out;
  out.entries.reserve(slots_.size());
  bool complete = true;
  // Every slot steps even once the object is known to be incomplete, so that
  // each slot's sequence depends only on how many objects were asked for.
  for (auto& slot : slots_) {
    std::optional<InputValue> value;
    if (auto* required = std::get_if<Required>(&slot.source)) {
      value = required->generator->next();
      if (!value) complete = false;
    } else {
      value = std::get<optional::Source>(slot.source).next();
    }
    if (value) out.entries.emplace_back(std::string(slot.name), std::move(*value));
  }
  if (!complete) return std::nullopt;
  return InputValue{std::move(out)};
}

Generator generate(const ObjectInputSchema& schema, Rng g, optional::Counts& counts) {
  std::vector<FieldSlot> slots;
  slots.reserve(schema.properties.entries.size());
  for (const auto& [name, property] : schema.properties.entries) {
    // The child is drawn before the slot kind is chosen, so every property takes exactly one
    // parent output, in order, whatever its kind.
    Rng c = child_rng(g);
    if (is_required(schema, name)) {
      slots.emplace_back(name, Required{std::make_unique<multi::Generator>(
                                   multi::generate(property, std::move(c), counts))});
    } else {
      slots.emplace_back(name, optional::generate(property, std::move(c), counts));
    }
  }
  return Generator(std::move(slots));
}

}  // namespace functions::check::example_inputs::object

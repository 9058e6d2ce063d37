/*
 * Compares example input values structurally, draws random position subsets and checks values
 * against the array length bounds of their schema. inputs_equal and validate_input_against_schema
 * recurse through objects and arrays. Both look object keys up through KeyIndex, which switches
 * from the object's own find to a hash map once an object has more than 32 entries. Entry order
 * does not matter for object equality, but it does for arrays.
 */
#include "src/functions/check/vector_fields_support.hpp"

#include <algorithm>
#include <numeric>
#include <span>
#include <string_view>
#include <unordered_map>

#include "lib/rand/uniform.hpp"

namespace functions::check::check_vector_fields {

using expression::input_schema::ArrayInputSchema;
using expression::input_schema::InputSchema;
using expression::input_schema::ObjectInputSchema;
using expression::input_value::InputValue;

namespace {

// Looks keys of one object value up in constant time once it is large, so
// that comparing or walking objects of n entries costs O(n), not O(n^2).
class KeyIndex {
 public:
  // At or below this many entries, the object's own lookup is used and no map is built.
  static constexpr size_t kLinearLimit = 32;

  explicit KeyIndex(const InputValue::Object& object) : object_(object) {
    if (object.entries.size() <= kLinearLimit) return;
    index_.reserve(object.entries.size());
    for (const auto& [key, value] : object.entries) index_.emplace(key, &value);
  }

  const InputValue* find(std::string_view key) const {
    if (object_.entries.size() <= kLinearLimit) return object_.find(key);
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : it->second;
  }

 private:
  const InputValue::Object& object_;
  // Keys view and values point into the referenced object, so the index must not outlive it or see
  // it change.
  std::unordered_map<std::string_view, const InputValue*> index_;
};

bool objects_equal(const InputValue::Object& a, const InputValue::Object& b) {
  // With equal sizes, finding every key of a in b with an equal value means b holds no other key,
  // provided keys within each object are distinct.
  if (a.entries.size() != b.entries.size()) return false;
  const KeyIndex index(b);
  for (const auto& [key, value] : a.entries) {
    const InputValue* other = index.find(key);
    if (!other || !inputs_equal(value, *other)) return false;
  }
  return true;
}

}  // namespace

bool inputs_equal(const InputValue& a, const InputValue& b) {
  // Different kinds are unequal, which also guarantees that the std::get on b below matches x's
  // type.
  if (a.kind() != b.kind()) return false;
  return std::visit(
      [&b](const auto& x) -> bool {
        using T = std::decay_t<decltype(x)>;
        const T& y = std::get<T>(b.value);
        if constexpr (std::is_same_v<T, InputValue::Object>) {
          return objects_equal(x, y);
        } else if constexpr (std::is_same_v<T, InputValue::Array>) {
          // Arrays must have the same length and compare element by element in order.
          return std::equal(
              x.begin(), x.end(), y.begin(), y.end(),
              [](const InputValue& l, const InputValue& r) { return inputs_equal(l, r); });
        } else {
          // Parts compare kind and every field; numbers as floats.
          return x == y;
        }
      },
      a.value);
}

std::vector<Subset> random_subsets(uint64_t n, uint64_t count, rng::ChaCha12Rng& g) {
  std::vector<Subset> out;
  // Fewer than two positions allow no subset of two or more, so nothing is returned.
  if (n < 2) return out;
  out.reserve(count);
  std::vector<uint64_t> positions(n);
  for (uint64_t c = 0; c < count; ++c) {
    // The size is uniform in [2, n], and the subset is the first size positions of a fresh shuffle
    // of 0 .. n-1, then sorted. For n = 4, size 3 and shuffle 2, 0, 3, 1, the subset is [0, 2, 3].
    const uint64_t size = rng::uniform_u64(g, 2, n);
    std::iota(positions.begin(), positions.end(), uint64_t{0});
    rng::shuffle(g, std::span<uint64_t>(positions));
    Subset subset(positions.begin(), positions.begin() + static_cast<std::ptrdiff_t>(size));
    std::sort(subset.begin(), subset.end());
    subset.erase(std::unique(subset.begin(), subset.end()), subset.end());
    if (subset.size() >= 2) out.push_back(std::move(subset));
  }
  return out;
}

std::string subset_text(const Subset& subset) {
  std::string out = "[";
  for (size_t i = 0; i < subset.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(subset[i]);
  }
  return out + "]";
}

CheckResult<> validate_input_against_schema(const InputValue& value, const InputSchema& schema,
                                            const std::string& path) {
  if (const auto* object = std::get_if<InputValue::Object>(&value.value)) {
    const auto* object_schema = std::get_if<ObjectInputSchema>(&schema.value);
    // A value whose schema is not the same container kind passes without further checks here.
    if (!object_schema) return passed();
    const KeyIndex index(*object);
    for (const auto& [name, property] : object_schema->properties.entries) {
      // Only schema properties present in the value are checked; missing or extra keys are not
      // judged here. Each child's path gains ".name".
      if (const InputValue* v = index.find(name)) {
        QUORUM_CHECK(validate_input_against_schema(*v, property, path + "." + name));
      }
    }
    return passed();
  }
  if (const auto* array = std::get_if<InputValue::Array>(&value.value)) {
    const auto* array_schema = std::get_if<ArrayInputSchema>(&schema.value);
    if (!array_schema) return passed();
    const uint64_t length = array->size();
    // Each bound applies only when set, and a length failure returns before any item is checked.
    if (array_schema->min_items && length < *array_schema->min_items) {
      return fail("VF23: {}: array has {} items but min_items is {}",
                  {path, std::to_string(length), std::to_string(*array_schema->min_items)});
    }
    if (array_schema->max_items && length > *array_schema->max_items) {
      return fail("VF24: {}: array has {} items but max_items is {}",
                  {path, std::to_string(length), std::to_string(*array_schema->max_items)});
    }
    for (size_t i = 0; i < array->size(); ++i) {
      // Items are checked in order with the path suffix "[i]", and the first failing item ends the
      // walk.
      QUORUM_CHECK(validate_input_against_schema((*array)[i], *array_schema->items,
                                                 path + "[" + std::to_string(i) + "]"));
    }
  }
  return passed();
}

}  // namespace functions::check::check_vector_fields

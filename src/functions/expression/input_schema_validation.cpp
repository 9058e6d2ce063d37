// InputSchema::validate_input: whether an input value satisfies a schema.
//
// The answer is yes or no only. Both trees are read in place; recursion
// follows the schema (any-of members) and the value (properties, items)
// together, so its depth is bounded by the schema's depth plus the value's,
// both bounded when they were read or drawn.
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "src/functions/expression/input_schema.hpp"
#include "src/functions/expression/input_value.hpp"

namespace functions::expression::input_schema {
namespace {

using input_value::InputValue;
using PartKind = agent::completions::message::rich_content::RichContentPart::Kind;

bool listed(const std::vector<std::string>& names, std::string_view name) {
  for (const auto& n : names) {
    if (n == name) return true;
  }
  return false;
}

// Object values are searched by key. Beyond a few entries times a few
// properties a linear search per property would make validation quadratic,
// so the value's keys are indexed once instead.
constexpr size_t kLinearLookupLimit = 256;

bool validate_object(const ObjectInputSchema& schema, const InputValue::Object& object) {
  const auto& props = schema.properties.entries;
  std::unordered_map<std::string_view, const InputValue*> index;
  const bool indexed = props.size() * object.entries.size() > kLinearLookupLimit;
  if (indexed) {
    index.reserve(object.entries.size());
    for (const auto& [k, v] : object.entries) index.emplace(k, &v);
  }
  for (const auto& [name, property] : props) {
    const InputValue* entry = nullptr;
    if (indexed) {
      auto it = index.find(name);
      if (it != index.end()) entry = it->second;
    } else {
      entry = object.find(name);
    }
    if (entry) {
      if (!property.validate_input(*entry)) return false;
    } else if (schema.required && listed(*schema.required, name)) {
      return false;
    }
  }
  return true;
}

// Saturating conversion of a finite integral float.
int64_t saturate(double x) {
  if (x >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (x < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

bool within(const IntegerInputSchema& schema, int64_t v) {
  if (schema.minimum && v < *schema.minimum) return false;
  if (schema.maximum && v > *schema.maximum) return false;
  return true;
}

// Ordinary float comparisons: a NaN on either side never rejects.
bool within(const NumberInputSchema& schema, double x) {
  if (schema.minimum && *schema.minimum > x) return false;
  if (schema.maximum && x > *schema.maximum) return false;
  return true;
}

bool is_part(const InputValue& value, PartKind a, PartKind b) {
  const auto* part =
      std::get_if<record::Box<agent::completions::message::rich_content::RichContentPart>>(
          &value.value);
  return part && ((*part)->kind() == a || (*part)->kind() == b);
}

}  // namespace

bool InputSchema::validate_input(const InputValue& value) const {
  switch (kind()) {
    case Kind::kAnyOf:
      for (const auto& member : std::get<AnyOfInputSchema>(this->value).any_of) {
        if (member.validate_input(value)) return true;
      }
      return false;
    case Kind::kObject: {
      const auto* object = std::get_if<InputValue::Object>(&value.value);
      return object && validate_object(std::get<ObjectInputSchema>(this->value), *object);
    }
    case Kind::kArray: {
      const auto& schema = std::get<ArrayInputSchema>(this->value);
      const auto* array = std::get_if<InputValue::Array>(&value.value);
      if (!array) return false;
      const uint64_t length = array->size();
      if (schema.min_items && length < *schema.min_items) return false;
      if (schema.max_items && length > *schema.max_items) return false;
      for (const auto& item : *array) {
        if (!schema.items->validate_input(item)) return false;
      }
      return true;
    }
    case Kind::kString: {
      const auto& schema = std::get<StringInputSchema>(this->value);
      const auto* s = std::get_if<std::string>(&value.value);
      if (!s) return false;
      return !schema.enum_ || listed(*schema.enum_, *s);
    }
    case Kind::kInteger: {
      const auto& schema = std::get<IntegerInputSchema>(this->value);
      if (const auto* i = std::get_if<int64_t>(&value.value)) return within(schema, *i);
      if (const auto* x = std::get_if<double>(&value.value)) {
        if (!std::isfinite(*x) || std::trunc(*x) != *x) return false;
        return within(schema, saturate(*x));
      }
      return false;
    }
    case Kind::kNumber: {
      const auto& schema = std::get<NumberInputSchema>(this->value);
      if (const auto* x = std::get_if<double>(&value.value)) return within(schema, *x);
      if (const auto* i = std::get_if<int64_t>(&value.value)) {
        return within(schema, static_cast<double>(*i));
      }
      return false;
    }
    case Kind::kBoolean:
      return std::holds_alternative<bool>(value.value);
    case Kind::kImage:
      return is_part(value, PartKind::kImageUrl, PartKind::kImageUrl);
    case Kind::kAudio:
      return is_part(value, PartKind::kInputAudio, PartKind::kInputAudio);
    case Kind::kVideo:
      return is_part(value, PartKind::kInputVideo, PartKind::kVideoUrl);
    case Kind::kFile:
      return is_part(value, PartKind::kFile, PartKind::kFile);
  }
  return false;
}

}  // namespace functions::expression::input_schema

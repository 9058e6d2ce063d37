#include "lib/json/value.hpp"

#include <algorithm>

#include "lib/base/fault.hpp"

namespace json {

const Value* Object::find(std::string_view key) const {
  for (const Member& m : members_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

Value* Object::find(std::string_view key) {
  for (Member& m : members_) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

Value& Object::set(std::string key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return *existing;
  }
  return push_back(std::move(key), std::move(value));
}

Value& Object::push_back(std::string key, Value value) {
  return members_.emplace_back(std::move(key), std::move(value)).second;
}

bool Object::erase(std::string_view key) {
  // Removes every member named `key`, so that a repeated key cannot survive.
  return std::erase_if(members_, [key](const Member& m) { return m.first == key; }) > 0;
}

bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

double Value::number_as_f64() const {
  switch (kind()) {
    case Kind::kI64:
      return static_cast<double>(as_i64());
    case Kind::kU64:
      return static_cast<double>(as_u64());
    case Kind::kF64:
      return as_f64();
    default:
      QUORUM_FAULT("Value::number_as_f64 on a value that is not a number");
  }
}

}  // namespace json

/*
 * Implements Object's member operations, which scan members linearly, and Value's number widening.
 * find returns the first member with the key, set replaces it or appends, and
 * collapse_repeated_keys gives the same members as calling set for each member in turn.
 */
#include "lib/json/value.hpp"

#include <algorithm>
#include <cstdint>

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
  // Only the first of repeated keys is replaced here; the key goes to push_back only when none
  // matches.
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

void Object::collapse_repeated_keys() {
  const size_t n = members_.size();
  if (n < 2) return;
  // Positions sorted by key, equal keys in insertion order.
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return members_[a].first < members_[b].first; });
  std::vector<bool> drop(n, false);
  bool any = false;
  // Each run holds one key, with positions in insertion order. The earliest keeps its place and
  // takes the run's last value. For example, keys a,b,a with values 1,2,3 give order 0,2,1:
  // position 0 gets 3 and position 2 is dropped.
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && members_[order[j]].first == members_[order[i]].first) ++j;
    if (j - i > 1) {
      any = true;
      members_[order[i]].second = std::move(members_[order[j - 1]].second);
      for (size_t k = i + 1; k < j; ++k) drop[order[k]] = true;
    }
    i = j;
  }
  if (!any) return;
  // Survivors slide forward in their original order.
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    if (drop[i]) continue;
    if (out != i) members_[out] = std::move(members_[i]);
    ++out;
  }
  members_.resize(out);
}

bool operator==(const Object& a, const Object& b) { return a.members_ == b.members_; }

double Value::number_as_f64() const {
  switch (kind()) {
    case Kind::kI64:
      // Integers beyond 2^53 round to the nearest double.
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

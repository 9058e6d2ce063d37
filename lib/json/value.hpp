// json::Value: a JSON value with the system's number model.
//
// Invariants:
//  1. Integers and floats stay apart: a number read without fraction or
//     exponent is an integer (U64 when non-negative, I64 when negative); a
//     number that does not fit 64 bits, or has a fraction or exponent, is F64.
//  2. Objects keep their members in insertion order; keys may repeat only if
//     the producer put them there (the parser keeps the last one).
//  3. A Value owns its whole tree; there is no sharing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace json {

class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;

// Insertion-ordered object. Lookup is linear: objects in this system are small
// and order matters more than asymptotic lookup. Bulk builders append with
// push_back and collapse repeated keys once at the end.
class Object {
 public:
  using iterator = std::vector<Member>::iterator;
  using const_iterator = std::vector<Member>::const_iterator;

  Object() = default;

  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  // Inserts or replaces `key`; a replaced key keeps its position.
  Value& set(std::string key, Value value);
  // Appends without looking for an existing key. Requires: key not present.
  Value& push_back(std::string key, Value value);
  bool erase(std::string_view key);
  // Of each key that repeats, keeps one member at the first position, with
  // the last value: the result of set() for each member in order, in
  // O(n log n) instead of O(n^2).
  void collapse_repeated_keys();

  // Defined after Value, which the member pairs need complete.
  size_t size() const;
  bool empty() const;
  void reserve(size_t n);
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  const Member& operator[](size_t i) const;
  Member& operator[](size_t i);

  friend bool operator==(const Object& a, const Object& b);

 private:
  std::vector<Member> members_;
};

enum class Kind : uint8_t { kNull, kBool, kI64, kU64, kF64, kString, kArray, kObject };

class Value {
 public:
  Value() = default;  // null
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int64_t i) : v_(i) {}
  Value(uint64_t u) : v_(u) {}
  Value(int i) : v_(int64_t{i}) {}
  Value(double d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::kNull; }
  bool is_bool() const { return kind() == Kind::kBool; }
  bool is_i64() const { return kind() == Kind::kI64; }
  bool is_u64() const { return kind() == Kind::kU64; }
  bool is_f64() const { return kind() == Kind::kF64; }
  bool is_number() const { return is_i64() || is_u64() || is_f64(); }
  bool is_string() const { return kind() == Kind::kString; }
  bool is_array() const { return kind() == Kind::kArray; }
  bool is_object() const { return kind() == Kind::kObject; }

  // Accessors. Requires: the matching kind.
  bool as_bool() const { return std::get<bool>(v_); }
  int64_t as_i64() const { return std::get<int64_t>(v_); }
  uint64_t as_u64() const { return std::get<uint64_t>(v_); }
  double as_f64() const { return std::get<double>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  std::string& as_string() { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }

  // Any number as a double (integers rounded to nearest). Requires: is_number().
  double number_as_f64() const;

  // Structural equality; numbers compare by kind and value (1 != 1.0).
  friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

 private:
  // ORDER Kind: the alternatives follow the Kind enumerators.
  std::variant<std::monostate, bool, int64_t, uint64_t, double, std::string, Array, Object> v_;
};

inline size_t Object::size() const { return members_.size(); }
inline bool Object::empty() const { return members_.empty(); }
inline void Object::reserve(size_t n) { members_.reserve(n); }
inline Object::iterator Object::begin() { return members_.begin(); }
inline Object::iterator Object::end() { return members_.end(); }
inline Object::const_iterator Object::begin() const { return members_.begin(); }
inline Object::const_iterator Object::end() const { return members_.end(); }
inline const Member& Object::operator[](size_t i) const { return members_[i]; }
inline Member& Object::operator[](size_t i) { return members_[i]; }

}  // namespace json

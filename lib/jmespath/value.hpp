// jmespath::Value: the values a JMESPath search reads and builds.
//
// A Value is 16 bytes: a one-byte type tag and an inline payload. Scalars
// (null, bool, i64, u64, f64, expref) live inline; strings, arrays and objects
// live in reference-counted, immutable heap nodes, so copying a Value is O(1)
// and a projection shares its elements with its input instead of copying them.
//
// Invariants:
//  1. Numbers keep their kind: u64, i64 and f64 are distinct types; equality
//     and ordering compare them by exact numeric value (1 == 1.0).
//  2. Object members are sorted by key in ascending byte order, keys unique.
//  3. Heap nodes are immutable once built and never form cycles (a node only
//     points at nodes built before it).
//  4. Every heap node records the metrics of its tree: nesting depth, number
//     of values, and total string bytes (keys included), each counted as if
//     shared subtrees were copied (saturating). The engine refuses to build a
//     value beyond the kMaxValue* limits, which bounds the work of every
//     recursive walk (equality, conversion, writing, destruction).
//  5. A hosted array or object (Value::hosted) stands for a node of a tree
//     its host keeps: its items or members are made on first use (as_array,
//     as_object, find, truthy) and its metrics on first need, then kept. It
//     reads exactly as the value converted whole would, so a search over a
//     large host tree converts only the nodes it reaches.
//
// Threading: the reference counts are not atomic. A Value and all copies of it
// belong to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jmespath {

// ORDER Type: type_name(), the value metrics and on_heap() follow this order.
enum class Type : uint8_t { kNull, kBool, kI64, kU64, kF64, kString, kArray, kObject, kExpref };

// Limits on values the engine builds (not on values handed to it, except depth).
inline constexpr uint32_t kMaxValueDepth = 1024;
inline constexpr uint64_t kMaxValueNodes = uint64_t{1} << 22;
inline constexpr uint64_t kMaxValueBytes = uint64_t{1} << 28;

class Value;
using Array = std::vector<Value>;
struct Member;
using Members = std::vector<Member>;

// The metrics of a value's tree (invariant 4).
struct Metrics {
  uint32_t depth = 0;
  uint64_t nodes = 1;
  uint64_t bytes = 0;
};

// A tree kept outside the engine, read through hosted values (invariant 5).
// `node` is the host's own handle of one of its arrays or objects.
// Requires: the host and every node it hands out outlive the values that
// stand for them.
class Host {
 public:
  // The items of the array `node`, as values (hosted ones for containers).
  virtual void fill_array(const void* node, Array& items) const = 0;
  // The members of the object `node`, in any order.
  virtual void fill_object(const void* node, Members& members) const = 0;
  // The metrics of `node`'s tree as its values would give them.
  virtual Metrics measure(const void* node) const = 0;

 protected:
  ~Host() = default;
};

namespace detail {
struct Heap;
}

class Value {
 public:
  Value() noexcept : type_(Type::kNull), u_(0) {}
  Value(const Value& other) noexcept : type_(other.type_), u_(other.u_) {
    if (on_heap()) retain();
  }
  Value(Value&& other) noexcept : type_(other.type_), u_(other.u_) {
    other.type_ = Type::kNull;
    other.u_ = 0;
  }
  Value& operator=(const Value& other) noexcept {
    Value copy(other);
    swap(copy);
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    Value moved(std::move(other));
    swap(moved);
    return *this;
  }
  // Scalars, most of the values copied and dropped, stay inline here.
  ~Value() {
    if (on_heap()) release();
  }

  static Value null() { return Value(); }
  static Value boolean(bool b);
  static Value i64(int64_t i);
  static Value u64(uint64_t u);
  static Value f64(double d);
  // A non-negative count as u64.
  static Value count(uint64_t n) { return u64(n); }
  static Value string(std::string s);
  static Value array(Array items);
  // Sorts the members by key; of repeated keys the last one stays.
  static Value object(Members members);
  // Requires: members sorted by key in ascending byte order, keys unique.
  static Value object_sorted(Members members);
  // A reference to the parse node `node`; only meaningful within the search
  // that made it (function arguments written &expression).
  static Value expref(uint32_t node);
  // The array or object (`type`) `node` of `host`, filled in on first use;
  // its metrics measured on first need unless `known`.
  // Requires: type is kArray or kObject; `host` and `node` outlive the value
  // and every value made from it.
  static Value hosted(Type type, const Host& host, const void* node,
                      const Metrics* known = nullptr);

  Type type() const { return type_; }
  bool is_null() const { return type_ == Type::kNull; }
  bool is_bool() const { return type_ == Type::kBool; }
  bool is_number() const {
    return type_ == Type::kI64 || type_ == Type::kU64 || type_ == Type::kF64;
  }
  bool is_string() const { return type_ == Type::kString; }
  bool is_array() const { return type_ == Type::kArray; }
  bool is_object() const { return type_ == Type::kObject; }
  bool is_expref() const { return type_ == Type::kExpref; }

  // Accessors. Requires: the matching type.
  bool as_bool() const { return b_; }
  int64_t as_i64() const { return i_; }
  uint64_t as_u64() const { return u_; }
  double as_f64() const { return f_; }
  uint32_t as_expref() const { return static_cast<uint32_t>(u_); }
  const std::string& as_string() const;
  const Array& as_array() const;
  const Members& as_object() const;

  // Requires: is_number(). Integers are rounded to the nearest double.
  double number_as_f64() const;

  // The member `key` of an object; nullptr when absent or not an object.
  const Value* find(std::string_view key) const;

  // JMESPath truthiness: false, null, "", [] and {} are false; all else true.
  bool truthy() const;

  // Tree metrics (invariant 4). Scalars: depth 0, 1 node, 0 bytes.
  uint32_t depth() const;
  uint64_t nodes() const;
  uint64_t bytes() const;

  // True when both values share the same heap node (or are the same scalar
  // bits); a cheap sufficient test for equality.
  bool same(const Value& other) const { return type_ == other.type_ && u_ == other.u_; }

  void swap(Value& other) noexcept {
    std::swap(type_, other.type_);
    std::swap(u_, other.u_);
  }

 private:
  // Strings, arrays and objects (ORDER Type: the three are adjacent).
  bool on_heap() const { return type_ >= Type::kString && type_ <= Type::kObject; }
  // Requires: on_heap().
  void retain() const noexcept;
  void release() noexcept;
  detail::Heap* heap() const { return reinterpret_cast<detail::Heap*>(p_); }
  // Requires: on_heap(). The node, its metrics measured (invariant 5).
  const detail::Heap* measured() const;

  Type type_;
  union {
    bool b_;
    int64_t i_;
    uint64_t u_;
    double f_;
    void* p_;
  };
};

struct Member {
  std::string key;
  Value value;
};

// "null", "boolean", "number", "string", "array", "object" or "expref".
std::string_view type_name(Type type);
inline std::string_view type_name(const Value& v) { return type_name(v.type()); }

// JMESPath equality: numbers by exact value, strings by bytes, arrays by
// elements in order, objects by equal key sets and values. False when the
// thread's stack is too short to compare them (see equal()).
bool operator==(const Value& a, const Value& b);

// The work of one equality test, for the search's step budget: values
// visited and bytes of strings and keys compared; `too_deep` once the test
// stopped where the thread's stack ran short (base::NativeStack), its
// answer then meaningless.
struct EqualityWork {
  uint64_t items = 0;
  uint64_t bytes = 0;
  bool too_deep = false;
};
// As operator==, adding its work to `work`.
bool equal(const Value& a, const Value& b, EqualityWork& work);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }

// Exact comparison of two numbers: -1, 0 or 1, or 2 when either is NaN.
// Requires: both are numbers.
int compare_numbers(const Value& a, const Value& b);

// A total order for sorting numbers: as compare_numbers, with NaN after
// every other number and equal to itself.
int order_numbers(const Value& a, const Value& b);

}  // namespace jmespath

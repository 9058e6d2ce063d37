// Starlark values: a 16-byte tagged union over immediates and heap objects.
//
// None, bools, ints that fit 64 bits and floats are immediate; every other
// value points to an object in the evaluation's Heap (heap.hpp), or, for the
// built-in functions of the shared globals, to a static row. Values are
// copied freely; nothing is reference-counted, and nothing is freed before
// the heap is dropped at the end of the evaluation.
// Invariants:
//  1. An int that fits in int64_t is always kSmallInt; kBigInt holds only
//     ints outside that range. So equal ints have equal representations.
//  2. Strings are valid UTF-8 (literals and every operation keep them so);
//     StringObj::length is the number of code points.
//  3. kUnbound and kError never reach a program: kUnbound marks a variable
//     not yet assigned (and a deleted dict entry), kError is the evaluator's
//     "an error was recorded in the thread" result.
//  4. A hosted list or dict (hosted.hpp) has its items filled in by its host
//     the first time as_list() or as_dict() hands it out; no other path
//     reaches a ListObj or DictObj, so nothing sees one unfilled.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <cstring>
#include <string_view>

namespace starlark {

struct StringObj;
struct ListObj;
struct TupleObj;
struct DictObj;
struct BigIntObj;
struct FunctionObj;
struct CellObj;
struct BuiltinRow;
struct BoundMethodObj;
struct RangeObj;

// ORDER TAG: kTypeNames in value_ops.cpp follows this order.
enum class Tag : uint8_t {
  kNone,
  kBool,
  kSmallInt,
  kBigInt,
  kFloat,
  kString,
  kList,
  kTuple,
  kDict,
  kFunction,
  kBuiltin,
  kBoundMethod,
  kRange,
  kStringElems,  // S.elems(): iterates S's code points; points to S's StringObj
  kCell,         // a captured variable; only in frames, never in expressions
  kUnbound,      // internal, see invariant 3
  kError,        // internal, see invariant 3
};

class Value {
 public:
  Value() : tag_(Tag::kNone), i_(0) {}
  static Value none() { return Value(); }
  static Value boolean(bool b) {
    Value v;
    v.tag_ = Tag::kBool;
    v.b_ = b;
    return v;
  }
  static Value small_int(int64_t i) {
    Value v;
    v.tag_ = Tag::kSmallInt;
    v.i_ = i;
    return v;
  }
  static Value floating(double d) {
    Value v;
    v.tag_ = Tag::kFloat;
    v.f_ = d;
    return v;
  }
  static Value unbound() {
    Value v;
    v.tag_ = Tag::kUnbound;
    return v;
  }
  static Value error() {
    Value v;
    v.tag_ = Tag::kError;
    return v;
  }
  static Value object(Tag tag, const void* p) {
    Value v;
    v.tag_ = tag;
    v.p_ = p;
    return v;
  }

  Tag tag() const { return tag_; }
  bool is_none() const { return tag_ == Tag::kNone; }
  bool is_bool() const { return tag_ == Tag::kBool; }
  bool is_int() const { return tag_ == Tag::kSmallInt || tag_ == Tag::kBigInt; }
  bool is_small_int() const { return tag_ == Tag::kSmallInt; }
  bool is_big_int() const { return tag_ == Tag::kBigInt; }
  bool is_float() const { return tag_ == Tag::kFloat; }
  bool is_number() const { return is_int() || is_float(); }
  bool is_string() const { return tag_ == Tag::kString; }
  bool is_list() const { return tag_ == Tag::kList; }
  bool is_tuple() const { return tag_ == Tag::kTuple; }
  bool is_dict() const { return tag_ == Tag::kDict; }
  bool is_error() const { return tag_ == Tag::kError; }
  bool is_unbound() const { return tag_ == Tag::kUnbound; }
  bool is_callable() const {
    return tag_ == Tag::kFunction || tag_ == Tag::kBuiltin || tag_ == Tag::kBoundMethod;
  }

  // Requires: the matching tag.
  bool as_bool() const { return b_; }
  int64_t as_small_int() const { return i_; }
  double as_float() const { return f_; }
  StringObj* as_string() const { return static_cast<StringObj*>(const_cast<void*>(p_)); }
  ListObj* as_list() const;  // filled in first when hosted (invariant 4)
  TupleObj* as_tuple() const { return static_cast<TupleObj*>(const_cast<void*>(p_)); }
  DictObj* as_dict() const;  // filled in first when hosted (invariant 4)
  BigIntObj* as_big_int() const { return static_cast<BigIntObj*>(const_cast<void*>(p_)); }
  FunctionObj* as_function() const { return static_cast<FunctionObj*>(const_cast<void*>(p_)); }
  CellObj* as_cell() const { return static_cast<CellObj*>(const_cast<void*>(p_)); }
  const BuiltinRow* as_builtin() const { return static_cast<const BuiltinRow*>(p_); }
  BoundMethodObj* as_bound_method() const {
    return static_cast<BoundMethodObj*>(const_cast<void*>(p_));
  }
  RangeObj* as_range() const { return static_cast<RangeObj*>(const_cast<void*>(p_)); }
  const void* pointer() const { return p_; }

  // The string's text. Requires: is_string() or a kStringElems value.
  std::string_view str() const;

  // Same representation (identity for objects, value for immediates).
  bool same(const Value& o) const {
    if (tag_ != o.tag_) return false;
    switch (tag_) {
      case Tag::kNone:
      case Tag::kUnbound:
      case Tag::kError:
        return true;
      case Tag::kBool:
        return b_ == o.b_;
      case Tag::kSmallInt:
        return i_ == o.i_;
      case Tag::kFloat:
        return std::memcmp(&f_, &o.f_, sizeof f_) == 0;
      default:
        return p_ == o.p_;
    }
  }

 private:
  Tag tag_;
  union {
    bool b_;
    int64_t i_;
    double f_;
    const void* p_;
  };
};
static_assert(sizeof(Value) == 16);

// The name `type(v)` gives: "NoneType", "bool", "int", "float", "string",
// "list", "tuple", "dict", "function", "builtin_function_or_method", "range",
// "string.elems".
std::string_view type_name(Value v);

// --- Heap objects (all trivially destructible, placed in the Heap) --------

struct StringObj {
  uint32_t size;    // bytes
  uint32_t length;  // code points
  uint32_t hash;    // valid when hashed
  bool hashed;
  bool ascii() const { return size == length; }
  const char* data() const { return reinterpret_cast<const char*>(this + 1); }
  char* data() { return reinterpret_cast<char*>(this + 1); }
  std::string_view view() const { return {data(), size}; }
};

inline std::string_view Value::str() const { return as_string()->view(); }

// Whether a list or dict stands for a host's node (hosted.hpp), and whether
// its items are filled in yet.
enum class Hosted : uint8_t { kNo, kPending, kFilled };

struct ListObj {
  Value* items;
  uint32_t size;
  uint32_t capacity;
  uint32_t iterators;  // active loops over the list; mutation is refused
  bool frozen;
  Hosted hosted = Hosted::kNo;
};

struct TupleObj {
  uint32_t size;
  uint32_t unused;  // keeps the items that follow 8-byte aligned
  const Value* items() const { return reinterpret_cast<const Value*>(this + 1); }
  Value* items() { return reinterpret_cast<Value*>(this + 1); }
};

// Insertion-ordered hash table. Entries are appended; a removed entry keeps
// its place with an unbound key until the table is compacted, which happens
// once removed entries outnumber live ones, so that walking the entries
// costs at most about twice the live ones. `index` maps hash slots to entry
// positions (-1 empty). When entries[0] is removed, its hash holds a
// position before which every entry is removed, so that taking the first
// entry again and again skips what it took before.
struct DictEntry {
  Value key;
  Value value;
  uint32_t hash;
};
struct DictObj {
  DictEntry* entries;
  int32_t* index;
  uint32_t count;       // live entries
  uint32_t used;        // entries slots in use, removed ones included
  uint32_t capacity;    // entries allocated
  uint32_t index_size;  // power of two, 0 when no index yet
  uint32_t iterators;
  bool frozen;
  Hosted hosted = Hosted::kNo;
};

// The hosted flag sits in padding: lists and dicts take the heap they took.
static_assert(sizeof(ListObj) == 24 && sizeof(DictObj) == 40);

// Fill in a pending hosted list or dict (hosted.cpp).
void fill_hosted(ListObj* list);
void fill_hosted(DictObj* dict);

inline ListObj* Value::as_list() const {
  ListObj* list = static_cast<ListObj*>(const_cast<void*>(p_));
  if (list->hosted == Hosted::kPending) [[unlikely]]
    fill_hosted(list);
  return list;
}

inline DictObj* Value::as_dict() const {
  DictObj* dict = static_cast<DictObj*>(const_cast<void*>(p_));
  if (dict->hosted == Hosted::kPending) [[unlikely]]
    fill_hosted(dict);
  return dict;
}

// Arbitrary-precision int: GMP's limb layout, |size| limbs, sign of size.
static_assert(sizeof(TupleObj) % alignof(Value) == 0);

struct BigIntObj {
  int32_t size;
  uint32_t unused;  // keeps the limbs that follow 8-byte aligned
  const mp_limb_t* limbs() const { return reinterpret_cast<const mp_limb_t*>(this + 1); }
  mp_limb_t* limbs() { return reinterpret_cast<mp_limb_t*>(this + 1); }
};

static_assert(sizeof(BigIntObj) % alignof(mp_limb_t) == 0);

struct FuncDef;
struct ModuleState;

struct FunctionObj {
  const FuncDef* def;
  // Default value for each parameter slot (unbound for required ones).
  Value* defaults;
  // The captured cells, in the order of FuncDef::freevars.
  CellObj** free;
  ModuleState* module;
};

struct CellObj {
  Value value;
};

struct BoundMethodObj {
  const BuiltinRow* method;
  Value self;
};

struct RangeObj {
  int64_t start;
  int64_t stop;
  int64_t step;
  int64_t length;

  // Item i (0 <= i < length). The item itself always fits int64, but i * step
  // may not (range(-2**63, 2**63 - 1, 3)): computed modulo 2**64, which gives
  // the exact item.
  int64_t at(int64_t i) const {
    return static_cast<int64_t>(static_cast<uint64_t>(start) +
                                static_cast<uint64_t>(i) * static_cast<uint64_t>(step));
  }
};

}  // namespace starlark

/*
 * Implements the operations every Starlark value supports: hashing, equality, ordering, printing,
 * iteration into a vector, and the insertion-ordered dict table, along with code-point indexing
 * and slicing of strings. Each operation that costs time charges the Thread in steps, bytes or
 * items. When a charge or a check fails, the thread has already recorded the error, and the
 * operation returns false, -1 or an error Value for its caller to pass up. Recursive walks over
 * tuples, lists and dicts carry a depth and stop at kMaxValueDepth or when the thread has no stack
 * room. The dict functions keep entries, index, count and used consistent with each other: lookups
 * go through find_hashed, removals leave unbound tombstones, and dict_set's regrowth or
 * dict_compact squeezes those tombstones out.
 */
#include "lib/starlark/value_ops.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "lib/base/utf8.hpp"
#include "lib/starlark/ast.hpp"
#include "lib/starlark/bigint.hpp"
#include "lib/starlark/format.hpp"
#include "lib/starlark/library.hpp"
#include "lib/starlark/limits.hpp"
#include "lib/starlark/unicode.hpp"

namespace starlark {
namespace {

// ORDER TAG
constexpr std::string_view kTypeNames[] = {"NoneType",
                                           "bool",
                                           "int",
                                           "int",
                                           "float",
                                           "string",
                                           "list",
                                           "tuple",
                                           "dict",
                                           "function",
                                           "builtin_function_or_method",
                                           "builtin_function_or_method",
                                           "range",
                                           "string.elems",
                                           "cell",
                                           "unbound",
                                           "error"};

// Callers ignore the returned Value and return their own failure code (false or -1); the thread
// already holds the error.
Value nesting_error(Thread& t) {
  return t.fail("nesting limit exceeded: values nested deeper than " +
                std::to_string(kMaxValueDepth) + " levels");
}

// Hashed once per string object; the first hash is charged by its bytes.
// FNV-1a over the bytes, kept in the string.
uint32_t string_hash_uncharged(StringObj* s) {
  // The hash is cached in the object, so later calls and key_hash's fast path read it without
  // walking the bytes. Nothing here charges the thread, which is why dict_fill_distinct, which has
  // no Thread, can call it.
  if (!s->hashed) {
    uint32_t h = 2166136261u;
    for (char c : s->view()) {
      h ^= static_cast<unsigned char>(c);
      h *= 16777619u;
    }
    s->hash = h;
    s->hashed = true;
  }
  return s->hash;
}

// Only the first hash of a string is charged, by its size in bytes; a cached hash costs nothing
// more. A failed charge leaves the string unhashed.
bool string_hash(Thread& t, StringObj* s, uint32_t& out) {
  if (!s->hashed && !t.charge_bytes(s->size)) return false;
  out = string_hash_uncharged(s);
  return true;
}

uint32_t float_hash(double d) {
  if (std::isnan(d)) return 0x7ff80000u;
  if (std::isinf(d)) return d > 0 ? 0x7ff00000u : 0xfff00000u;
  // Integral floats take the int path, so 3.0 hashes like 3. Because -0.0 == trunc(-0.0), it
  // converts to 0 and hashes like 0.0. The bounds are exactly the doubles that convert to int64_t
  // without overflow; larger ones go through a GMP integer.
  if (d == std::trunc(d)) {
    // Equal ints and floats must hash alike.
    if (d >= -9223372036854775808.0 && d < 9223372036854775808.0) {
      return int_hash(Value::small_int(static_cast<int64_t>(d)));
    }
    Mpz z;
    mpz_set_d(z.z, d);
    return mpz_hash(z.z);
  }
  // Non-integral floats mix their bit pattern down to 32 bits.
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  bits ^= bits >> 29;
  bits *= 0xbf58476d1ce4e5b9ull;
  return static_cast<uint32_t>(bits ^ (bits >> 32));
}

// Only tuples recurse, because lists and dicts fall to the default case as unhashable. A tuple's
// hash starts at 0x345678, folds each item as h = (h ^ e) * 1000003, then xors in the size, so (1,
// 2) and (2, 1) differ. Each tuple charges its item count before walking its items.
bool hash_rec(Thread& t, Value v, uint32_t& out, int depth) {
  switch (v.tag()) {
    case Tag::kNone:
      out = 0x9e3779b9u;
      return true;
    case Tag::kBool:
      out = int_hash(Value::small_int(v.as_bool() ? 1 : 0));
      return true;
    case Tag::kSmallInt:
    case Tag::kBigInt:
      if (v.is_big_int() && !charge_int_read(t, v)) return false;
      out = int_hash(v);
      return true;
    case Tag::kFloat:
      out = float_hash(v.as_float());
      return true;
    case Tag::kString:
      return string_hash(t, v.as_string(), out);
    case Tag::kTuple: {
      if (depth > kMaxValueDepth || !t.stack_room()) {
        nesting_error(t);
        return false;
      }
      uint32_t h = 0x345678u;
      const TupleObj* tu = v.as_tuple();
      if (!t.charge_items(tu->size)) return false;
      for (uint32_t i = 0; i < tu->size; ++i) {
        uint32_t e;
        if (!hash_rec(t, tu->items()[i], e, depth + 1)) return false;
        h = (h ^ e) * 1000003u;
      }
      out = h ^ tu->size;
      return true;
    }
    case Tag::kFunction:
    case Tag::kBuiltin:
    case Tag::kBoundMethod: {
      // Callables hash by object address. The shift drops the low bits, which alignment makes
      // mostly zero, before the multiply.
      uintptr_t p = reinterpret_cast<uintptr_t>(v.pointer());
      out = static_cast<uint32_t>((p >> 4) * 2654435761u);
      return true;
    }
    default:
      t.fail("Value of type `" + std::string(type_name(v)) + "` is not hashable");
      return false;
  }
}

// Float ordering with NaN above everything and -0.0 == 0.0.
int cmp_double(double a, double b) {
  // Two NaNs give 0, and a NaN against any number gives 1 for the NaN side. -0.0 against 0.0 is
  // neither greater nor less, so it gives 0.
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na && nb ? 0 : na ? 1 : -1;
  return (a > b) - (a < b);
}

int cmp_number(Value a, Value b) {
  if (a.is_int() && b.is_int()) return int_cmp(a, b);
  if (a.is_float() && b.is_float()) return cmp_double(a.as_float(), b.as_float());
  // An int against a NaN float is -1, keeping NaN above everything as cmp_double does; otherwise
  // int_cmp_double decides, negated when the int is the right operand.
  if (a.is_int()) {
    double d = b.as_float();
    if (std::isnan(d)) return -1;
    return int_cmp_double(a, d);
  }
  double d = a.as_float();
  if (std::isnan(d)) return 1;
  return -int_cmp_double(b, d);
}

// Charges a comparison of two numbers by the ints' sizes.
bool charge_numbers(Thread& t, Value a, Value b) {
  // Charges only one operand: a if it is big, else b. The small zero is passed only when neither
  // is big, which callers rule out before calling.
  return charge_int_read(t, a.is_big_int() ? a : b.is_big_int() ? b : Value::small_int(0));
}

// Returns 1 for equal, 0 for unequal, and -1 once a failure is recorded. Ints and floats compare
// by value across types, so 1 == 1.0. Two NaN floats count as equal, because cmp_double gives 0
// for them.
int equals_rec(Thread& t, Value a, Value b, int depth) {
  if (a.is_number() && b.is_number()) {
    if ((a.is_big_int() || b.is_big_int()) && !charge_numbers(t, a, b)) return -1;
    return cmp_number(a, b) == 0;
  }
  // Any other tag mismatch is simply unequal, so True != 1 and [1] != (1,).
  if (a.tag() != b.tag()) return 0;
  switch (a.tag()) {
    case Tag::kNone:
      return 1;
    case Tag::kBool:
      return a.as_bool() == b.as_bool();
    case Tag::kString: {
      const StringObj* x = a.as_string();
      const StringObj* y = b.as_string();
      if (x == y) return 1;
      // Identical objects and differing byte sizes are settled before any bytes are charged.
      if (x->size != y->size) return 0;
      if (!t.charge_bytes(x->size)) return -1;
      return std::memcmp(x->data(), y->data(), x->size) == 0;
    }
    case Tag::kList:
    case Tag::kTuple: {
      if (a.same(b)) return 1;
      if (depth > kMaxValueDepth || !t.stack_room()) {
        nesting_error(t);
        return -1;
      }
      uint32_t na, nb;
      const Value* xa = sequence_items(a, na);
      const Value* xb = sequence_items(b, nb);
      if (na != nb) return 0;
      // Shared sub-lists make a small heap stand for a huge tree: each level
      // charges the items it visits, so that the step limit stops the walk.
      uint32_t i = 0;
      int result = 1;
      while (i < na && result == 1) {
        // same() skips the recursion for items that share a representation. The loop ends at the
        // first result that is not 1, whether unequal or failed.
        if (!xa[i].same(xb[i])) result = equals_rec(t, xa[i], xb[i], depth + 1);
        ++i;
      }
      if (!t.charge_items(i)) return -1;
      return result;
    }
    case Tag::kDict: {
      if (a.same(b)) return 1;
      if (depth > kMaxValueDepth || !t.stack_room()) {
        nesting_error(t);
        return -1;
      }
      DictObj* da = a.as_dict();
      DictObj* db = b.as_dict();
      // Order is ignored: each live entry of a is looked up in b, so {1: 2, 3: 4} equals {3: 4, 1:
      // 2}. Equal counts plus every key of a being found in b means both dicts hold the same keys.
      if (da->count != db->count) return 0;
      for (uint32_t i = 0; i < da->used; ++i) {
        const DictEntry& e = da->entries[i];
        if (e.key.is_unbound()) continue;
        // A lookup per entry, charged as a program's own lookup would be.
        if (!t.step()) return -1;
        bool ok = true;
        Value* other = dict_find(t, db, e.key, ok);
        if (!ok) return -1;
        if (other == nullptr) return 0;
        int r = equals_rec(t, e.value, *other, depth + 1);
        if (r != 1) return r;
      }
      return 1;
    }
    case Tag::kRange: {
      const RangeObj* x = a.as_range();
      const RangeObj* y = b.as_range();
      // Ranges are equal when they yield the same items. Every empty range equals every other
      // (range(0) == range(5, 5)), and with a single item the step does not matter (range(3, 4) ==
      // range(3, 10, 7)).
      if (x->length != y->length) return 0;
      if (x->length == 0) return 1;
      if (x->start != y->start) return 0;
      return x->length == 1 || x->step == y->step;
    }
    case Tag::kBoundMethod: {
      const BoundMethodObj* x = a.as_bound_method();
      const BoundMethodObj* y = b.as_bound_method();
      // Equal when both hold the same builtin row and an identical receiver.
      return x->method == y->method && x->self.same(y->self);
    }
    default:
      return a.same(b);
  }
}

// Sets out to -1, 0 or 1; returns false after recording the failure. Any pair of types not handled
// here is an error, including a list against a tuple, and None against None.
bool compare_rec(Thread& t, Value a, Value b, std::string_view op, int& out, int depth) {
  if (a.is_number() && b.is_number()) {
    if ((a.is_big_int() || b.is_big_int()) && !charge_numbers(t, a, b)) return false;
    out = cmp_number(a, b);
    return true;
  }
  if (a.tag() == b.tag()) {
    switch (a.tag()) {
      case Tag::kBool:
        out = static_cast<int>(a.as_bool()) - static_cast<int>(b.as_bool());
        return true;
      case Tag::kString: {
        // Byte order of UTF-8 is code point order.
        if (!t.charge_bytes(std::min(a.as_string()->size, b.as_string()->size))) return false;
        int c = a.str().compare(b.str());
        out = (c > 0) - (c < 0);
        return true;
      }
      case Tag::kList:
      case Tag::kTuple: {
        if (depth > kMaxValueDepth || !t.stack_room()) {
          nesting_error(t);
          return false;
        }
        uint32_t na, nb;
        const Value* xa = sequence_items(a, na);
        const Value* xb = sequence_items(b, nb);
        uint32_t i = 0;
        int e = 1;
        // This walks the common prefix with equals_rec. Example: comparing (1, 2, 3) with (1, 5)
        // stops after index 1 with e == 0, and the pair 2 and 5 then decides the result, which is
        // -1. If the whole prefix is equal, the length decides, so [1] < [1, 2].
        for (; i < na && i < nb && e == 1; ++i) {
          if (!xa[i].same(xb[i])) e = equals_rec(t, xa[i], xb[i], depth + 1);
        }
        if (e < 0 || !t.charge_items(i)) return false;
        // i - 1 is used because the loop increments i after the item that set e to 0.
        if (e == 0) return compare_rec(t, xa[i - 1], xb[i - 1], op, out, depth + 1);
        out = (na > nb) - (na < nb);
        return true;
      }
      default:
        break;
    }
  }
  t.fail("Operation `" + std::string(op) + "` not supported for types `" +
         std::string(type_name(a)) + "` and `" + std::string(type_name(b)) + "`");
  return false;
}

// Printing, with the containers being printed (for cycles) and a size check
// against the heap budget.
class Printer {
 public:
  // open_ holds the addresses of the containers being printed, so a list that contains itself
  // prints as [...]. last_size_ is the output length at the last charge.
  Printer(Thread& t, std::string& out) : t_(t), out_(out) {}

  bool print(Value v, bool as_str) {
    switch (v.tag()) {
      case Tag::kNone:
        out_ += "None";
        return true;
      case Tag::kBool:
        out_ += v.as_bool() ? "True" : "False";
        return true;
      case Tag::kSmallInt:
        out_ += std::to_string(v.as_small_int());
        return true;
      case Tag::kBigInt: {
        // Converting a big int to text is charged before the digits are produced.
        if (!charge_int_text(t_, v)) return false;
        out_ += int_to_string(v);
        return grown();
      }
      case Tag::kFloat:
        format_float(v.as_float(), 'g', out_);
        return true;
      case Tag::kString:
        // Raw text is used only at the top level: containers print their items with as_str false,
        // so str(["a"]) keeps the quotes.
        if (as_str) {
          out_ += v.str();
        } else {
          quote_string(v.str(), out_);
        }
        return grown();
      case Tag::kList:
      case Tag::kTuple:
      case Tag::kDict:
        return print_container(v);
      case Tag::kFunction:
        out_ += "<function ";
        out_ += v.as_function()->def->name;
        out_ += '>';
        return true;
      case Tag::kBuiltin:
        out_ += "<built-in function ";
        out_ += v.as_builtin()->name;
        out_ += '>';
        return true;
      case Tag::kBoundMethod:
        out_ += "<built-in method ";
        out_ += v.as_bound_method()->method->name;
        out_ += " of ";
        out_ += type_name(v.as_bound_method()->self);
        out_ += " value>";
        return true;
      case Tag::kRange: {
        const RangeObj* r = v.as_range();
        out_ += "range(";
        // Start and step are omitted when they are the defaults: range(5), range(2, 5), range(0,
        // 10, 2).
        if (r->start != 0 || r->step != 1) {
          out_ += std::to_string(r->start);
          out_ += ", ";
        }
        out_ += std::to_string(r->stop);
        if (r->step != 1) {
          out_ += ", ";
          out_ += std::to_string(r->step);
        }
        out_ += ')';
        return true;
      }
      case Tag::kStringElems:
        quote_string(v.str(), out_);
        out_ += ".elems()";
        return grown();
      default:
        out_ += "<internal>";
        return true;
    }
  }

 private:
  // Charging happens only after more than 4096 bytes of new output: one step per 64 bytes, then a
  // check of the whole output against the heap budget. Example: growth from 0 to 5000 bytes
  // charges 78 steps.
  bool grown() {
    if (out_.size() > last_size_ + 4096) {
      if (!t_.step((out_.size() - last_size_) / 64)) return false;
      last_size_ = out_.size();
      if (!t_.heap().fits(out_.size())) {
        t_.fail_memory();
        return false;
      }
    }
    return true;
  }

  bool print_container(Value v) {
    const void* p = v.pointer();
    if (std::find(open_.begin(), open_.end(), p) != open_.end()) {
      out_ += v.is_dict() ? "{...}" : v.is_list() ? "[...]" : "(...)";
      return true;
    }
    // The depth limit counts the containers open on this path, not the containers already printed.
    if (open_.size() >= static_cast<size_t>(kMaxValueDepth) || !t_.stack_room()) {
      nesting_error(t_);
      return false;
    }
    // Writing an item costs about what a step does (a number's digits, a
    // separator), beyond the bytes grown() charges.
    uint32_t size = 0;
    if (v.is_dict()) {
      size = v.as_dict()->count;
    } else {
      sequence_items(v, size);
    }
    // The whole container is charged before anything is written, so a refused charge leaves its
    // text unstarted.
    if (!t_.step(1 + uint64_t{size})) return false;
    open_.push_back(p);
    bool ok = true;
    if (v.is_dict()) {
      out_ += '{';
      bool first = true;
      const DictObj* d = v.as_dict();
      for (uint32_t i = 0; i < d->used && ok; ++i) {
        const DictEntry& e = d->entries[i];
        if (e.key.is_unbound()) continue;
        if (!first) out_ += ", ";
        first = false;
        ok = print(e.key, false);
        out_ += ": ";
        ok = ok && print(e.value, false) && grown();
      }
      out_ += '}';
    } else {
      uint32_t n;
      const Value* items = sequence_items(v, n);
      out_ += v.is_list() ? '[' : '(';
      for (uint32_t i = 0; i < n && ok; ++i) {
        if (i > 0) out_ += ", ";
        ok = print(items[i], false) && grown();
      }
      // A one-item tuple prints with a trailing comma, as (1,), so it reads back as a tuple.
      if (v.is_tuple() && n == 1) out_ += ',';
      out_ += v.is_list() ? ']' : ')';
    }
    // open_ is popped on failure too, so it always matches the open brackets.
    open_.pop_back();
    return ok;
  }

  Thread& t_;
  std::string& out_;
  std::vector<const void*> open_;
  size_t last_size_ = 0;
};

// mask is index_size - 1, and index_size is a power of two, so this keeps the low bits of the
// hash.
uint32_t index_slot(uint32_t hash, uint32_t mask) { return hash & mask; }

// Probes of one lookup that cost nothing beyond the lookup's own step; a
// half-full index of well-spread hashes rarely needs more.
constexpr uint32_t kFreeProbes = 8;

// A new array is allocated from the heap, and the old index stays with the heap until it is
// dropped. Live entries are inserted in position order by linear probing, skipping tombstones.
// Each probe past kFreeProbes for one entry is charged as an item.
bool dict_rebuild_index(Thread& t, DictObj* d, uint32_t index_size) {
  int32_t* index = t.heap().make_array<int32_t>(index_size);
  if (index == nullptr) {
    t.fail_memory();
    return false;
  }
  std::fill(index, index + index_size, -1);
  uint32_t mask = index_size - 1;
  for (uint32_t i = 0; i < d->used; ++i) {
    if (d->entries[i].key.is_unbound()) continue;
    uint32_t s = index_slot(d->entries[i].hash, mask);
    for (uint32_t probes = 0; index[s] != -1; s = (s + 1) & mask) {
      if (++probes > kFreeProbes && !t.charge_items(1)) return false;
    }
    index[s] = static_cast<int32_t>(i);
  }
  d->index = index;
  d->index_size = index_size;
  return true;
}

// Dicts of up to this many entries are searched linearly, without an index.
constexpr uint32_t kLinearDict = 8;

}  // namespace

// The array is indexed by the enum's number, so it must keep Tag's order.
std::string_view type_name(Value v) { return kTypeNames[static_cast<int>(v.tag())]; }

bool truth(Value v) {
  switch (v.tag()) {
    case Tag::kNone:
      return false;
    case Tag::kBool:
      return v.as_bool();
    case Tag::kSmallInt:
      return v.as_small_int() != 0;
    case Tag::kBigInt:
      // Zero is always kSmallInt (invariant 1), so a big int is never zero.
      return true;
    case Tag::kFloat:
      return v.as_float() != 0;
    case Tag::kString:
      return v.as_string()->size != 0;
    case Tag::kList:
      return v.as_list()->size != 0;
    case Tag::kTuple:
      return v.as_tuple()->size != 0;
    case Tag::kDict:
      return v.as_dict()->count != 0;
    case Tag::kRange:
      return v.as_range()->length > 0;
    // Callables, cells and internal tags are all truthy.
    default:
      return true;
  }
}

bool hash_value(Thread& t, Value v, uint32_t& out) { return hash_rec(t, v, out, 0); }

// Returns 1, 0 or -1, as equals_rec does.
int equals(Thread& t, Value a, Value b) { return equals_rec(t, a, b, 0); }

bool compare(Thread& t, Value a, Value b, std::string_view op, int& out) {
  return compare_rec(t, a, b, op, out, 0);
}

bool write_repr(Thread& t, Value v, std::string& out) {
  Printer p(t, out);
  return p.print(v, false);
}

bool write_str(Thread& t, Value v, std::string& out) {
  Printer p(t, out);
  return p.print(v, true);
}

// Any value that is not a list is read as a tuple, so callers must pass one of the two. as_list
// fills a hosted list first.
const Value* sequence_items(Value v, uint32_t& size) {
  if (v.is_list()) {
    size = v.as_list()->size;
    return v.as_list()->items;
  }
  size = v.as_tuple()->size;
  return v.as_tuple()->items();
}

// A string itself is not iterable here; only its elems() value is.
bool is_iterable(Value v) {
  return v.is_list() || v.is_tuple() || v.is_dict() || v.tag() == Tag::kRange ||
         v.tag() == Tag::kStringElems;
}

// The first pass only sizes the result. It checks the heap budget and charges n / 8 steps before
// anything is appended. Dicts yield keys in insertion order, elems yield one-code-point strings,
// and range(0, 10, 3) appends 0, 3, 6 and 9.
bool collect(Thread& t, Value v, std::vector<Value>& out) {
  size_t n = 0;
  switch (v.tag()) {
    case Tag::kList:
      n = v.as_list()->size;
      break;
    case Tag::kTuple:
      n = v.as_tuple()->size;
      break;
    case Tag::kDict:
      n = v.as_dict()->count;
      break;
    case Tag::kRange:
      n = static_cast<size_t>(v.as_range()->length);
      break;
    case Tag::kStringElems:
      n = v.as_string()->length;
      break;
    default:
      t.fail("Value of type `" + std::string(type_name(v)) + "` is not iterable");
      return false;
  }
  // A range's length can be far larger than any list, so this check comes before the reserve.
  if (!t.heap().fits(n * sizeof(Value))) {
    t.fail_memory();
    return false;
  }
  if (!t.step(n / 8)) return false;
  out.reserve(out.size() + n);
  switch (v.tag()) {
    case Tag::kList:
    case Tag::kTuple: {
      uint32_t size;
      const Value* items = sequence_items(v, size);
      out.insert(out.end(), items, items + size);
      break;
    }
    case Tag::kDict:
      dict_for_each(v.as_dict(), [&](const DictEntry& e) { out.push_back(e.key); });
      break;
    case Tag::kStringElems: {
      std::string_view s = v.str();
      if (!t.charge_bytes(s.size())) return false;
      for (size_t i = 0; i < s.size();) {
        Value c = string_elem(t, s, i);
        if (c.is_error()) return false;
        out.push_back(c);
      }
      break;
    }
    default: {
      const RangeObj* r = v.as_range();
      for (int64_t i = 0; i < r->length; ++i) out.push_back(Value::small_int(r->at(i)));
    }
  }
  return true;
}

namespace {

// The hash of the keys most dicts have, hashed strings and small ints,
// without hash_rec's walk.
[[gnu::always_inline]] inline bool key_hash(Thread& t, Value key, uint32_t& out) {
  // A hashed string or a small int needs no charge, so these keys skip hash_rec and its charging.
  if (key.is_string() && key.as_string()->hashed) {
    out = key.as_string()->hash;
    return true;
  }
  if (key.is_small_int()) {
    out = int_hash(key);
    return true;
  }
  return hash_rec(t, key, out, 0);
}

// equals() for keys of equal hashes: two distinct strings, the usual case,
// are compared here.
[[gnu::always_inline]] inline int key_equals(Thread& t, Value a, Value b) {
  // Pointer identity is not retested here, because find_hashed checks same() first.
  if (a.is_string() && b.is_string()) {
    const StringObj* x = a.as_string();
    const StringObj* y = b.as_string();
    if (x->size != y->size) return 0;
    if (!t.charge_bytes(x->size)) return -1;
    return std::memcmp(x->data(), y->data(), x->size) == 0;
  }
  return equals(t, a, b);
}

// Returns the entry's value slot, or nullptr. ok is false only when a charge or a comparison
// failed. Without an index, every used entry is scanned. With one, probing runs from the hash's
// slot until an empty slot (-1) is found. Tombstones keep their slots and are passed over.
// Comparing the stored hash first saves most equality calls.
Value* find_hashed(Thread& t, DictObj* d, Value key, uint32_t h, bool& ok) {
  ok = true;
  if (d->index_size == 0) {
    for (uint32_t i = 0; i < d->used; ++i) {
      DictEntry& e = d->entries[i];
      if (e.hash != h || e.key.is_unbound()) continue;
      if (e.key.same(key)) return &e.value;
      int eq = key_equals(t, e.key, key);
      if (eq < 0) {
        ok = false;
        return nullptr;
      }
      if (eq) return &e.value;
    }
    return nullptr;
  }
  uint32_t mask = d->index_size - 1;
  uint32_t probes = 0;
  for (uint32_t s = index_slot(h, mask);; s = (s + 1) & mask) {
    int32_t i = d->index[s];
    if (i == -1) return nullptr;
    // Keys chosen to collide make probing linear in the dict's size.
    if (++probes > kFreeProbes && !t.charge_items(1)) {
      ok = false;
      return nullptr;
    }
    DictEntry& e = d->entries[i];
    if (e.hash != h || e.key.is_unbound()) continue;
    if (e.key.same(key)) return &e.value;
    int eq = key_equals(t, e.key, key);
    if (eq < 0) {
      ok = false;
      return nullptr;
    }
    if (eq) return &e.value;
  }
}

}  // namespace

// nullptr with ok true means the key is absent; nullptr with ok false means an error was recorded.
Value* dict_find(Thread& t, DictObj* d, Value key, bool& ok) {
  uint32_t h;
  if (!key_hash(t, key, h)) {
    ok = false;
    return nullptr;
  }
  return find_hashed(t, d, key, h, ok);
}

// An existing key gets its value replaced in place, keeping its position. A new key is appended at
// position used.
bool dict_set(Thread& t, DictObj* d, Value key, Value value) {
  uint32_t h;
  if (!key_hash(t, key, h)) return false;
  bool ok;
  if (Value* slot = find_hashed(t, d, key, h, ok)) {
    *slot = value;
    return true;
  }
  if (!ok) return false;
  if (d->used == d->capacity) {
    // Compact when many entries were removed, else grow.
    uint32_t live = d->count;
    // When the table is full, it is compacted if tombstones outnumber live entries, and doubled
    // otherwise. Example: capacity 8 with 3 live entries becomes capacity 6; capacity 8 with 6
    // live entries becomes 16. Either way the index is dropped, and it is rebuilt below if one is
    // needed.
    size_t cap = live * 2 < d->used ? std::max<size_t>(live * 2, 4)
                                    : std::max<size_t>(size_t{d->capacity} * 2, 4);
    // The cap keeps entry positions within int32_t, the type the index stores.
    if (cap > 0x3fffffff) {
      t.fail_memory();
      return false;
    }
    DictEntry* entries = t.heap().make_array<DictEntry>(cap);
    if (entries == nullptr) {
      t.fail_memory();
      return false;
    }
    uint32_t n = 0;
    for (uint32_t i = 0; i < d->used; ++i) {
      if (!d->entries[i].key.is_unbound()) entries[n++] = d->entries[i];
    }
    d->entries = entries;
    d->used = n;
    d->capacity = static_cast<uint32_t>(cap);
    d->index_size = 0;
    d->index = nullptr;
  }
  d->entries[d->used] = DictEntry{key, value, h};
  uint32_t pos = d->used++;
  ++d->count;
  if (d->used > kLinearDict) {
    // Keep the index at most half full.
    if (d->index_size == 0 || d->used * 2 > d->index_size) {
      uint32_t size = 16;
      while (size < d->used * 4) size *= 2;
      return dict_rebuild_index(t, d, size);
    }
    // Otherwise the new position goes in the first empty slot of its probe run.
    uint32_t mask = d->index_size - 1;
    uint32_t s = index_slot(h, mask);
    while (d->index[s] != -1) s = (s + 1) & mask;
    d->index[s] = static_cast<int32_t>(pos);
  }
  return true;
}

// Fills an empty dict from keys the caller knows to be distinct strings. There are no lookups and
// no Thread charges, and false means only that an allocation failed. Every key must be a string,
// since its hash is read through as_string().
bool dict_fill_distinct(Heap& heap, DictObj* d, std::span<const std::pair<Value, Value>> entries) {
  const uint32_t n = static_cast<uint32_t>(entries.size());
  if (n == 0) return true;
  d->entries = heap.make_array<DictEntry>(n);
  if (d->entries == nullptr) return false;
  d->capacity = n;
  for (const auto& [key, value] : entries) {
    d->entries[d->used++] = DictEntry{key, value, string_hash_uncharged(key.as_string())};
  }
  d->count = n;
  if (n <= kLinearDict) return true;
  // The index size of dict_set's last rebuild; inserting every entry in
  // order into it gives the slots its rebuild and later inserts gave.
  uint32_t size = 0;
  // Example: for n = 20, the size is first set at used 9 to 64, and no later used up to 20 exceeds
  // half of 64, so 64 stays.
  for (uint32_t used = kLinearDict + 1; used <= n; ++used) {
    if (size == 0 || used * 2 > size) {
      size = 16;
      while (size < used * 4) size *= 2;
    }
  }
  int32_t* index = heap.make_array<int32_t>(size);
  if (index == nullptr) return false;
  std::fill(index, index + size, -1);
  const uint32_t mask = size - 1;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t s = index_slot(d->entries[i].hash, mask);
    while (index[s] != -1) s = (s + 1) & mask;
    index[s] = static_cast<int32_t>(i);
  }
  d->index = index;
  d->index_size = size;
  return true;
}

namespace {

// Moves the live entries to the front, in order, and refills the index in
// its own storage (at most the size dict_set would give it now). Cost is
// linear in the entries walked, which the removals that left them paid for;
// probes past kFreeProbes are charged once the index is whole, so that the
// dict stays sound whatever the charge says.
bool dict_compact(Thread& t, DictObj* d) {
  // The index storage is reused, so the size is capped at the current index_size. Example: n = 10
  // with index_size 64 grows 16, 32, 64; with index_size 32 it stops at 32.
  uint32_t n = 0;
  for (uint32_t i = 0; i < d->used; ++i) {
    if (!d->entries[i].key.is_unbound()) d->entries[n++] = d->entries[i];
  }
  d->used = n;
  // Few enough entries remain for a linear search, so the index is dropped.
  if (n <= kLinearDict) {
    d->index = nullptr;
    d->index_size = 0;
    return true;
  }
  uint32_t size = 16;
  while (size < n * 4 && size < d->index_size) size *= 2;
  std::fill(d->index, d->index + size, -1);
  const uint32_t mask = size - 1;
  uint64_t probes = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t s = index_slot(d->entries[i].hash, mask);
    for (uint32_t p = 0; d->index[s] != -1; s = (s + 1) & mask) {
      if (++p > kFreeProbes) ++probes;
    }
    d->index[s] = static_cast<int32_t>(i);
  }
  d->index_size = size;
  return t.charge_items(probes);
}

}  // namespace

// Returns the position of the first live entry. The walk has no bound, so the dict must have count
// > 0. The found position is stored back in the head's hash field, so the next call starts there.
uint32_t dict_first(DictObj* d) {
  DictEntry& head = d->entries[0];
  if (!head.key.is_unbound()) return 0;
  uint32_t i = head.hash;
  while (d->entries[i].key.is_unbound()) ++i;
  head.hash = i;
  return i;
}

bool dict_remove_at(Thread& t, DictObj* d, uint32_t pos) {
  DictEntry& e = d->entries[pos];
  // The entry keeps its index slot (probing passes over it) until the table
  // is compacted.
  e.key = Value::unbound();
  e.value = Value();
  --d->count;
  DictEntry& head = d->entries[0];
  // The skip position advances past a removal at position 0, or at the position it already names.
  // Example: removing entry 0 sets it to 1, then removing entry 1 sets it to 2.
  if (pos == 0 || (head.key.is_unbound() && head.hash == pos)) head.hash = pos + 1;
  // Trailing removed entries can be reused at once.
  while (d->used > 0 && d->entries[d->used - 1].key.is_unbound() && d->index_size == 0) {
    --d->used;
  }
  // Compaction moves entries, so it waits while any loop is iterating the dict. Example: used 9
  // with count 4 gives 5 > 4, so the dict is compacted.
  if (d->used - d->count > d->count && d->iterators == 0) return dict_compact(t, d);
  return true;
}

bool dict_remove(Thread& t, DictObj* d, Value key, bool& found, Value* removed) {
  bool ok;
  Value* slot = dict_find(t, d, key, ok);
  found = slot != nullptr;
  if (!ok) return false;
  if (!found) return true;
  // The entry is recovered from the pointer to its value field.
  DictEntry* e =
      reinterpret_cast<DictEntry*>(reinterpret_cast<char*>(slot) - offsetof(DictEntry, value));
  if (removed) *removed = e->value;
  return dict_remove_at(t, d, static_cast<uint32_t>(e - d->entries));
}

// Only the counts and the index are reset; the entries array and its capacity stay for reuse.
void dict_clear(DictObj* d) {
  d->count = 0;
  d->used = 0;
  d->index = nullptr;
  d->index_size = 0;
}

bool check_mutable_list(Thread& t, const ListObj* l) {
  // Frozen is checked first, so a frozen list being iterated reports the frozen error.
  if (l->frozen) {
    t.note_frozen_mutation();
    t.fail("Cannot mutate a frozen list");
    return false;
  }
  if (l->iterators > 0) {
    t.fail("Cannot mutate a list while iterating over it");
    return false;
  }
  return true;
}

bool check_mutable_dict(Thread& t, const DictObj* d) {
  if (d->frozen) {
    t.note_frozen_mutation();
    t.fail("Cannot mutate a frozen dict");
    return false;
  }
  if (d->iterators > 0) {
    t.fail("Cannot mutate a dict while iterating over it");
    return false;
  }
  return true;
}

// decode moves i past one code point, and the bytes it passed become a one-code-point string.
// collect treats an error Value from here as failure.
Value string_elem(Thread& t, std::string_view s, size_t& i) {
  size_t start = i;
  base::utf8::decode(s, i);
  return t.check(t.heap().string(s.substr(start, i - start), 1));
}

// i is a code point index, which must be in range. For ASCII strings it is also the byte offset.
// Otherwise the code point's start offset is found and charged, and the end is extended over
// continuation bytes.
Value string_index(Thread& t, Value v, int64_t i) {
  const StringObj* s = v.as_string();
  if (s->ascii()) return t.check(t.heap().string(std::string_view(s->data() + i, 1), 1));
  size_t off = unicode::offset_of(s->view(), static_cast<size_t>(i));
  if (!t.charge_bytes(off)) return Value::error();
  size_t end = off + 1;
  while (end < s->size && base::utf8::is_continuation(static_cast<unsigned char>(s->data()[end]))) {
    ++end;
  }
  return t.check(t.heap().string(std::string_view(s->data() + off, end - off), 1));
}

// from and to are code point indices, and the result is a view into s with no allocation. The end
// offset is measured from a, so the prefix before a is not scanned twice.
std::string_view string_slice(const StringObj* s, int64_t from, int64_t to) {
  if (to <= from) return {};
  if (s->ascii()) return std::string_view(s->data() + from, static_cast<size_t>(to - from));
  size_t a = unicode::offset_of(s->view(), static_cast<size_t>(from));
  size_t b = a + unicode::offset_of(s->view().substr(a), static_cast<size_t>(to - from));
  return std::string_view(s->data() + a, b - a);
}

}  // namespace starlark

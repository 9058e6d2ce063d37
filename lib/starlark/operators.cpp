/*
 * Implements the interpreter's binary and unary operators, membership tests, indexing, slicing and
 * item assignment. binary_op settles comparisons and `in` for any types first, then sends int
 * pairs to int_result, mixed numbers through to_double to float_result, and strings, lists, tuples
 * and dicts to concat, repeat, interpolate or dict_union. Every failing path reports through the
 * Thread and returns Value::error() or false, so callers must test the result before using it.
 * Work that grows with input size is charged to the Thread with step or charge_* calls, and new
 * objects come from t.heap(), mostly passed through t.check.
 */
#include "lib/starlark/operators.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/base/substring.hpp"
#include "lib/base/utf8.hpp"
#include "lib/starlark/bigint.hpp"
#include "lib/starlark/format.hpp"
#include "lib/starlark/unicode.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

// Builds the type-mismatch failure used whenever no case of binary_op matches the operand types;
// it returns whatever t.fail returns.
Value unsupported(Thread& t, BinOp op, Value x, Value y) {
  return t.fail("Operation `" + std::string(binop_name(op)) + "` not supported for types `" +
                std::string(type_name(x)) + "` and `" + std::string(type_name(y)) + "`");
}

// Steps of fmod(a, b): one per 32 powers of two between the operands.
uint64_t fmod_steps(double a, double b) {
  // ilogb gives no ordinary exponent for zero, infinity or NaN, so these operands are charged
  // nothing extra.
  if (a == 0 || !std::isfinite(a) || b == 0 || !std::isfinite(b)) return 0;
  // Example: a = 2^100 and b = 1 give span 100, so 100 / 32 = 3 steps; a span of 32 or less costs
  // nothing.
  int64_t span = int64_t{std::ilogb(a)} - std::ilogb(b);
  return span > 32 ? static_cast<uint64_t>(span) / 32 : 0;
}

// Applies + - * / // % to two doubles; binary_op reaches it only for those six operators, after
// to_double converted both operands. A zero divisor fails with a message for its operator instead
// of yielding an infinity or NaN.
Value float_result(Thread& t, BinOp op, double a, double b) {
  switch (op) {
    case BinOp::kPlus:
      return Value::floating(a + b);
    case BinOp::kMinus:
      return Value::floating(a - b);
    case BinOp::kStar:
      return Value::floating(a * b);
    case BinOp::kSlash:
      if (b == 0) return t.fail("division by zero");
      return Value::floating(a / b);
    case BinOp::kSlashSlash:
      if (b == 0) return t.fail("floor division by zero");
      // The quotient is floored but stays a float: -7.0 // 2.0 gives floor(-3.5) = -4.0.
      return Value::floating(std::floor(a / b));
    case BinOp::kPercent: {
      if (b == 0) return t.fail("modulo by zero");
      // fmod reduces by one binary digit at a time: about a nanosecond for
      // each power of two between the operands.
      if (!t.step(fmod_steps(a, b))) return Value::error();
      double r = std::fmod(a, b);
      // fmod keeps the sign of a; adding b gives the result the sign of the divisor instead:
      // fmod(-7, 3) = -1, and -1 + 3 = 2.
      if (r != 0 && ((r < 0) != (b < 0))) r += b;
      return Value::floating(r);
    }
    default:
      // binary_op sends no other operator here.
      return Value::error();
  }
}

// Integer arithmetic is delegated to the bigint routines, which take small and big ints alike;
// only true division leaves the integers.
Value int_result(Thread& t, BinOp op, Value a, Value b) {
  switch (op) {
    case BinOp::kPlus:
      return int_add(t, a, b);
    case BinOp::kMinus:
      return int_sub(t, a, b);
    case BinOp::kStar:
      return int_mul(t, a, b);
    // True division converts both ints to doubles, so an int beyond the float range fails in
    // to_double rather than turning into an infinity; the zero test comes first so that 1 / 0
    // reports division by zero.
    case BinOp::kSlash: {
      if (int_sign(b) == 0) return t.fail("division by zero");
      double x, y;
      if (!to_double(t, a, x) || !to_double(t, b, y)) return Value::error();
      return Value::floating(x / y);
    }
    case BinOp::kSlashSlash:
      if (int_sign(b) == 0) return t.fail("floor division by zero");
      return int_floordiv(t, a, b);
    case BinOp::kPercent:
      if (int_sign(b) == 0) return t.fail("modulo by zero");
      return int_mod(t, a, b);
    case BinOp::kPipe:
      return int_or(t, a, b);
    case BinOp::kAmp:
      return int_and(t, a, b);
    case BinOp::kCaret:
      return int_xor(t, a, b);
    case BinOp::kShl:
      return int_shl(t, a, b);
    case BinOp::kShr:
      return int_shr(t, a, b);
    default:
      return Value::error();
  }
}

// seq * n for strings, lists and tuples.
Value repeat(Thread& t, Value seq, Value count) {
  int64_t n;
  if (count.is_big_int()) {
    // A big-int count is either negative, giving an empty result, or larger than any size the heap
    // can hold, so it becomes INT64_MAX and is rejected by the size test below.
    n = int_sign(count) < 0 ? 0 : INT64_MAX;
  } else {
    n = count.as_small_int();
  }
  if (n < 0) n = 0;
  size_t unit;
  if (seq.is_string()) {
    unit = seq.as_string()->size;
  } else {
    uint32_t size;
    sequence_items(seq, size);
    // For lists and tuples the unit is the byte size of one copy of the item array.
    unit = size * sizeof(Value);
  }
  // An empty sequence or a count of zero or less returns a new empty object of the same kind and
  // charges no steps.
  if (unit == 0 || n == 0) {
    if (seq.is_string()) return t.check(t.heap().string("", 0));
    if (seq.is_list()) return t.check(t.heap().empty_list());
    return t.check(t.heap().tuple({}));
  }
  // The quotient test bounds n to about kMaxHeapBytes / unit, so the product handed to fits stays
  // near kMaxHeapBytes; fits then checks the exact byte count.
  if (static_cast<uint64_t>(n) > kMaxHeapBytes / unit + 1 ||
      !t.heap().fits(unit * static_cast<size_t>(n))) {
    return t.fail_memory();
  }
  size_t total = unit * static_cast<size_t>(n);
  // One step per 64 bytes written.
  if (!t.step(total / 64)) return Value::error();
  if (seq.is_string()) {
    const StringObj* s = seq.as_string();
    StringObj* r = t.heap().new_string(total);
    if (r == nullptr) return t.fail_memory();
    // The bytes are copied n times back to back; length counts code points, so it grows by the
    // same factor n as the byte size.
    for (int64_t i = 0; i < n; ++i) std::memcpy(r->data() + i * s->size, s->data(), s->size);
    r->length = static_cast<uint32_t>(s->length * n);
    return Value::object(Tag::kString, r);
  }
  uint32_t size;
  const Value* items = sequence_items(seq, size);
  std::vector<Value> out;
  out.reserve(static_cast<size_t>(size) * static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) out.insert(out.end(), items, items + size);
  if (seq.is_list()) return t.check(t.heap().list(out));
  return t.check(t.heap().tuple(out));
}

// Joins two values of one kind; binary_op has checked that the tags match. An empty string operand
// returns the other operand itself, with no copy and no charge.
Value concat(Thread& t, Value x, Value y, bool in_place) {
  if (x.is_string()) {
    const StringObj* a = x.as_string();
    const StringObj* b = y.as_string();
    if (b->size == 0) return x;
    if (a->size == 0) return y;
    // One step per 256 bytes copied.
    if (!t.step((a->size + b->size) / 256)) return Value::error();
    StringObj* r = t.heap().new_string(size_t{a->size} + b->size);
    if (r == nullptr) return t.fail_memory();
    std::memcpy(r->data(), a->data(), a->size);
    std::memcpy(r->data() + a->size, b->data(), b->size);
    r->length = a->length + b->length;
    return Value::object(Tag::kString, r);
  }
  uint32_t na, nb;
  const Value* xa = sequence_items(x, na);
  const Value* xb = sequence_items(y, nb);
  // Lists and tuples pay one step per 16 items.
  if (!t.step((size_t{na} + nb) / 16)) return Value::error();
  // `list += list` grows x itself, so every reference to that list sees the new items; every other
  // case builds a new object.
  if (in_place && x.is_list()) {
    ListObj* l = x.as_list();
    if (!check_mutable_list(t, l)) return Value::error();
    // y may be x itself: copy its items first.
    std::vector<Value> add(xb, xb + nb);
    if (!t.heap().list_reserve(l, size_t{l->size} + nb)) return t.fail_memory();
    for (const Value& v : add) l->items[l->size++] = v;
    return x;
  }
  std::vector<Value> out;
  out.reserve(size_t{na} + nb);
  out.insert(out.end(), xa, xa + na);
  out.insert(out.end(), xb, xb + nb);
  if (x.is_list()) return t.check(t.heap().list(out));
  return t.check(t.heap().tuple(out));
}

// Implements `|` and `|=` on dicts. Without in_place a new dict is filled with x's entries and
// then y's are set over it, so on a shared key y's value wins; in place, x is updated directly
// once its mutability is checked.
Value dict_union(Thread& t, Value x, Value y, bool in_place) {
  DictObj* a = x.as_dict();
  DictObj* b = y.as_dict();
  Value result = x;
  if (!in_place) {
    // Asks for room for both dicts' entry counts together.
    result = t.check(t.heap().empty_dict(a->count + b->count));
    if (result.is_error()) return result;
    bool ok = true;
    dict_for_each(a, [&](const DictEntry& e) {
      // Once a set fails, ok stays false and the remaining entries are skipped.
      if (ok) ok = dict_set(t, result.as_dict(), e.key, e.value);
    });
    if (!ok) return Value::error();
  } else if (!check_mutable_dict(t, a)) {
    return Value::error();
  }
  // An entry inserted (hashed, looked up, stored, copied first) takes about
  // three steps' time.
  if (!t.step(3 * (uint64_t{b->count} + (in_place ? 0 : a->count)))) return Value::error();
  // y's entries are copied out before inserting: with `d |= d` the source and the result are the
  // same dict, and this avoids inserting while walking it.
  std::vector<DictEntry> add;
  dict_for_each(b, [&](const DictEntry& e) { add.push_back(e); });
  for (const DictEntry& e : add) {
    if (!dict_set(t, result.as_dict(), e.key, e.value)) return Value::error();
  }
  return result;
}

// Answers `x in y` by y's type: an equality scan for lists and tuples, a hash lookup for dicts, a
// substring search for strings and arithmetic for ranges.
Value membership(Thread& t, Value x, Value y) {
  switch (y.tag()) {
    case Tag::kList:
    case Tag::kTuple: {
      uint32_t n;
      const Value* items = sequence_items(y, n);
      uint32_t i = 0;
      int e = 0;
      while (i < n && e == 0) {
        // A negative result from equals is a failure and 1 is a match that ends the loop; i then
        // counts the comparisons made, which are charged below.
        e = equals(t, items[i++], x);
        if (e < 0) return Value::error();
      }
      if (!charge_compared(t, i)) return Value::error();
      return Value::boolean(e == 1);
    }
    case Tag::kDict: {
      bool ok;
      Value* v = dict_find(t, y.as_dict(), x, ok);
      if (!ok) return Value::error();
      return Value::boolean(v != nullptr);
    }
    case Tag::kString: {
      if (!x.is_string()) {
        return t.fail("Operation `in` not supported for types `" + std::string(type_name(x)) +
                      "` and `string`");
      }
      std::string_view needle = x.str(), text = y.str();
      // The empty string is in every string, the empty one included.
      if (needle.empty()) return Value::boolean(true);
      size_t pos = base::Searcher(needle, base::Searcher::Direction::kForward).find(text);
      bool found = pos != base::Searcher::npos;
      // Charged for the text actually scanned: up to the end of the match, or the whole text when
      // absent. Example: "lo" in "hello" is found at 3, charging 3 + 2 = 5.
      if (!t.charge_search(found ? pos + needle.size() : text.size())) return Value::error();
      return Value::boolean(found);
    }
    case Tag::kRange: {
      const RangeObj* r = y.as_range();
      if (!x.is_number()) {
        return t.fail("Operation `in` not supported for types `" + std::string(type_name(x)) +
                      "` and `range`");
      }
      // A float counts only when it holds an integral value below about 9.2e18 in size, and is
      // then tested as that int; NaN fails the < test. A big int is never in a range.
      if (!x.is_small_int()) {
        if (x.is_float()) {
          double d = x.as_float();
          if (d != std::trunc(d) || !(std::fabs(d) < 9.2e18)) return Value::boolean(false);
          x = Value::small_int(static_cast<int64_t>(d));
        } else {
          return Value::boolean(false);
        }
      }
      int64_t v = x.as_small_int();
      if (r->length == 0) return Value::boolean(false);
      // v - start is taken in 128 bits because the difference of two int64 values can leave int64.
      // Example: range(1, 10, 3) and v = 7 give off 6, 6 % 3 == 0 and k = 2, below length 3, so
      // true.
      __int128 off = static_cast<__int128>(v) - r->start;
      if (off % r->step != 0) return Value::boolean(false);
      __int128 k = off / r->step;
      return Value::boolean(k >= 0 && k < r->length);
    }
    default:
      return t.fail("Operation `in` not supported for types `" + std::string(type_name(x)) +
                    "` and `" + std::string(type_name(y)) + "`");
  }
}

// Reads one interpolation argument as an int for %d %o %x %X.
bool interp_int(Thread& t, Value v, char conv, Value& out) {
  // An int passes through unchanged; a finite float is converted by int_from_double; any other
  // type fails with the conversion letter in the message.
  if (v.is_int()) {
    out = v;
    return true;
  }
  if (v.is_float()) {
    double d = v.as_float();
    // NaN and the infinities have no integer value, so they fail before int_from_double is called.
    if (!std::isfinite(d)) {
      t.fail("cannot convert float " + std::string(std::isnan(d) ? "nan" : "inf") + " to integer");
      return false;
    }
    out = int_from_double(t, d);
    return !out.is_error();
  }
  t.fail(std::string("%") + conv + " format requires integer: " + std::string(type_name(v)));
  return false;
}

}  // namespace

// Any value that is not a float goes through int_to_double; every caller in this file has checked
// that the value is a number first. An int whose nearest double overflows to inf fails instead of
// yielding an infinity.
bool to_double(Thread& t, Value v, double& out) {
  if (v.is_float()) {
    out = v.as_float();
    return true;
  }
  out = int_to_double(v);
  if (std::isinf(out)) {
    t.fail("int too large to convert to float");
    return false;
  }
  return true;
}

// Comparisons and membership are settled first for any types; then int pairs, then mixed numbers,
// then the string, sequence and dict forms; anything left fails as unsupported. in_place is set
// for augmented assignment such as +=.
Value binary_op(Thread& t, BinOp op, Value x, Value y, bool in_place) {
  switch (op) {
    case BinOp::kEq:
    case BinOp::kNe: {
      int e = equals(t, x, y);
      if (e < 0) return Value::error();
      // Comparing (e == 1) with (op == kEq) flips the answer for !=.
      return Value::boolean((e == 1) == (op == BinOp::kEq));
    }
    case BinOp::kLt:
    case BinOp::kGt:
    case BinOp::kLe:
    case BinOp::kGe: {
      int c;
      if (!compare(t, x, y, binop_name(op), c)) return Value::error();
      // compare sets c negative, zero or positive as x is below, equal to or above y.
      bool r = op == BinOp::kLt   ? c < 0
               : op == BinOp::kGt ? c > 0
               : op == BinOp::kLe ? c <= 0
                                  : c >= 0;
      return Value::boolean(r);
    }
    case BinOp::kIn:
    case BinOp::kNotIn: {
      Value r = membership(t, x, y);
      if (r.is_error()) return r;
      return Value::boolean(r.as_bool() == (op == BinOp::kIn));
    }
    default:
      break;
  }
  // Two ints stay ints for every operator but /, which int_result handles itself.
  if (x.is_int() && y.is_int()) return int_result(t, op, x, y);
  // An int mixed with a float is promoted: 1 + 2.5 reads 1 as 1.0. The bitwise and shift operators
  // have no float form and fail here.
  if (x.is_number() && y.is_number()) {
    switch (op) {
      case BinOp::kPlus:
      case BinOp::kMinus:
      case BinOp::kStar:
      case BinOp::kSlash:
      case BinOp::kSlashSlash:
      case BinOp::kPercent: {
        double a, b;
        if (!to_double(t, x, a) || !to_double(t, y, b)) return Value::error();
        return float_result(t, op, a, b);
      }
      default:
        return unsupported(t, op, x, y);
    }
  }
  switch (op) {
    case BinOp::kPlus:
      if (x.tag() == y.tag() && (x.is_string() || x.is_list() || x.is_tuple())) {
        return concat(t, x, y, in_place);
      }
      // `list += iterable` is list.extend: any iterable, a tuple included.
      if (in_place && x.is_list() && is_iterable(y)) {
        return list_extend(t, x.as_list(), y) ? x : Value::error();
      }
      break;
    case BinOp::kStar:
      // Repetition takes the int on either side: 3 * "ab" and "ab" * 3 both reach repeat with the
      // sequence first.
      if (y.is_int() && (x.is_string() || x.is_list() || x.is_tuple())) return repeat(t, x, y);
      if (x.is_int() && (y.is_string() || y.is_list() || y.is_tuple())) return repeat(t, y, x);
      break;
    case BinOp::kPercent:
      // String % value is printf-style formatting; a right operand that is not a tuple is a single
      // argument.
      if (x.is_string()) return interpolate(t, x, y);
      break;
    case BinOp::kPipe:
      if (x.is_dict() && y.is_dict()) return dict_union(t, x, y, in_place);
      break;
    default:
      break;
  }
  return unsupported(t, op, x, y);
}

// `not` works on every value through truth; unary minus and plus take only numbers, and ~ only
// ints.
Value unary_op(Thread& t, UnOp op, Value x) {
  switch (op) {
    case UnOp::kNot:
      return Value::boolean(!truth(x));
    case UnOp::kMinus:
      if (x.is_int()) return int_neg(t, x);
      if (x.is_float()) return Value::floating(-x.as_float());
      break;
    case UnOp::kPlus:
      if (x.is_number()) return x;
      break;
    case UnOp::kTilde:
      if (x.is_int()) return int_invert(t, x);
      break;
  }
  // The names are indexed by the numeric value of op.
  static constexpr const char* kNames[] = {"+", "-", "~", "not"};
  return t.fail("Operation `" + std::string(kNames[static_cast<int>(op)]) +
                "` not supported on type `" + std::string(type_name(x)) + "`");
}

// Walks the format once, copying literal runs and expanding each % directive from the next
// argument; a tuple supplies one argument per item and any other value is one argument. The text
// builds in the Thread's text buffer and becomes a heap string at the end.
Value interpolate(Thread& t, Value format, Value args) {
  std::string_view f = format.str();
  const Value* items = &args;
  uint32_t count = 1;
  if (args.is_tuple()) items = sequence_items(args, count);
  uint32_t next = 0;
  std::string& out = t.text_buffer();
  out.reserve(f.size());
  for (size_t i = 0; i < f.size(); ++i) {
    // When no % remains, find returns npos, substr copies the rest of the format and the loop
    // ends.
    const size_t run = f.find('%', i);
    out.append(f.substr(i, run - i));
    if (run == std::string_view::npos) break;
    i = run;
    // A % as the last character has no conversion letter after it.
    if (++i >= f.size()) return t.fail("incomplete format");
    char conv = f[i];
    if (conv == '%') {
      out += '%';
      continue;
    }
    if (next >= count) return t.fail("not enough arguments for format string");
    Value v = items[next++];
    switch (conv) {
      case 's':
        if (v.is_string()) {
          out += v.str();
        } else if (!write_str(t, v, out)) {
          return Value::error();
        }
        break;
      case 'r':
        if (!write_repr(t, v, out)) return Value::error();
        break;
      case 'd':
      case 'i':
      case 'o':
      case 'x':
      case 'X': {
        // Fast path: a small int in decimal is written by to_chars with no charge; octal, hex and
        // big ints take the general path below.
        if (v.is_small_int() && conv != 'o' && conv != 'x' && conv != 'X') {
          char digits[24];
          auto end = std::to_chars(digits, digits + sizeof digits, v.as_small_int()).ptr;
          out.append(digits, end);
          break;
        }
        Value n;
        if (!interp_int(t, v, conv, n)) return Value::error();
        // The conversion cost is charged before the digits are produced.
        if (!charge_int_text(t, n)) return Value::error();
        // %o and %x pick bases 8 and 16, and %X asks int_to_string for upper-case digits.
        int base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
        out += int_to_string(n, base, conv == 'X');
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': {
        if (!v.is_number()) {
          return t.fail(std::string("%") + conv +
                        " format requires float: " + std::string(type_name(v)));
        }
        double d;
        if (!to_double(t, v, d)) return Value::error();
        size_t before = out.size();
        format_float(d, conv, out);
        // %f writes every integer digit, by long arithmetic that grows with
        // the square of their count; any other float takes a few steps.
        size_t digits = out.size() - before;
        // Example: 128 characters of output charge 8 + 128 * 128 / 128 = 136 steps, while a short
        // result charges about 8.
        if (!t.step(8 + digits * digits / 128)) return Value::error();
        break;
      }
      default:
        return t.fail("unsupported format character '" + std::string(1, conv) + "'");
    }
    // Checked after each directive, so the buffer cannot grow far past the heap limit before the
    // failure.
    if (!t.heap().fits(out.size())) return t.fail_memory();
  }
  // Unused arguments fail, like missing ones.
  if (next < count) return t.fail("too many arguments for format string");
  if (!t.step(out.size() / 64)) return Value::error();
  return t.check(t.heap().string(out));
}

// All items are collected before the list grows, so extending a list by itself adds a snapshot of
// its items, and a failure while collecting leaves l unchanged.
bool list_extend(Thread& t, ListObj* l, Value iterable) {
  if (!check_mutable_list(t, l)) return false;
  std::vector<Value> items;
  if (!collect(t, iterable, items)) return false;
  if (!t.heap().list_reserve(l, size_t{l->size} + items.size())) {
    t.fail_memory();
    return false;
  }
  for (const Value& v : items) l->items[l->size++] = v;
  return true;
}

// Negative indexes count from the end: -1 with len 5 gives 4. A big int becomes INT64_MIN or
// INT64_MAX, out of bounds for any len, and INT64_MIN is left unshifted so it fails the bounds
// test; the message prints the index as given.
bool sequence_index(Thread& t, Value index, int64_t len, int64_t& out) {
  if (!index.is_int()) {
    t.fail("Type of index must be `int`, got `" + std::string(type_name(index)) + "`");
    return false;
  }
  int64_t i =
      index.is_small_int() ? index.as_small_int() : (int_sign(index) < 0 ? INT64_MIN : INT64_MAX);
  int64_t orig = i;
  if (i < 0 && i != INT64_MIN) i += len;
  if (i < 0 || i >= len) {
    t.fail("Index `" + (index.is_small_int() ? std::to_string(orig) : int_to_string(index)) +
           "` is out of bound (length " + std::to_string(len) + ")");
    return false;
  }
  out = i;
  return true;
}

namespace {

// A big int becomes half of INT64_MIN or INT64_MAX: far beyond any length, so clamping treats it
// as the matching end, while the callers' `+= len` stays within int64.
bool slice_bound(Thread& t, Value v, const char* what, int64_t& out) {
  if (v.is_small_int()) {
    out = v.as_small_int();
    return true;
  }
  if (v.is_big_int()) {
    out = int_sign(v) < 0 ? INT64_MIN / 2 : INT64_MAX / 2;
    return true;
  }
  t.fail(std::string("slice ") + what + " must be an int or None, got `" +
         std::string(type_name(v)) + "`");
  return false;
}

}  // namespace

// Resolves optional start and end bounds into from and to, each clamped to [0, len]; from may
// exceed to, which callers treat as an empty span. Example: start -2 with len 5 gives from 3.
bool clamp_range(Thread& t, Value start, Value end, int64_t len, int64_t& from, int64_t& to) {
  from = 0;
  to = len;
  if (!start.is_none() && !start.is_unbound()) {
    if (!slice_bound(t, start, "start", from)) return false;
    if (from < 0) from += len;
    from = std::clamp<int64_t>(from, 0, len);
  }
  if (!end.is_none() && !end.is_unbound()) {
    if (!slice_bound(t, end, "end", to)) return false;
    if (to < 0) to += len;
    to = std::clamp<int64_t>(to, 0, len);
  }
  return true;
}

Value index_value(Thread& t, Value x, Value index) {
  switch (x.tag()) {
    case Tag::kList:
    case Tag::kTuple: {
      uint32_t n;
      const Value* items = sequence_items(x, n);
      int64_t i;
      if (!sequence_index(t, index, n, i)) return Value::error();
      return items[i];
    }
    case Tag::kString: {
      int64_t i;
      // Strings are indexed by code point, so the bound is the string's length, not its byte size.
      if (!sequence_index(t, index, x.as_string()->length, i)) return Value::error();
      return string_index(t, x, i);
    }
    case Tag::kRange: {
      const RangeObj* r = x.as_range();
      int64_t i;
      if (!sequence_index(t, index, r->length, i)) return Value::error();
      return Value::small_int(r->at(i));
    }
    case Tag::kDict: {
      bool ok;
      Value* v = dict_find(t, x.as_dict(), index, ok);
      if (!ok) return Value::error();
      if (v == nullptr) {
        std::string key;
        if (!write_repr(t, index, key)) return Value::error();
        // A missing key fails with the key's repr in the message.
        return t.fail("Key `" + key + "` was not found");
      }
      return *v;
    }
    default:
      return t.fail("Operation `[]` not supported on type `" + std::string(type_name(x)) + "`");
  }
}

// Bounds are clamped by direction: to [0, len] for a positive step, to [-1, len - 1] for a
// negative one, where -1 means before the first item.
Value slice_value(Thread& t, Value x, Value lo, Value hi, Value step_v) {
  int64_t len;
  switch (x.tag()) {
    case Tag::kList:
      len = x.as_list()->size;
      break;
    case Tag::kTuple:
      len = x.as_tuple()->size;
      break;
    case Tag::kString:
      len = x.as_string()->length;
      break;
    case Tag::kRange:
      len = x.as_range()->length;
      break;
    default:
      return t.fail("Operation `[:]` not supported on type `" + std::string(type_name(x)) + "`");
  }
  int64_t step = 1;
  if (!step_v.is_none()) {
    if (!slice_bound(t, step_v, "step", step)) return Value::error();
    if (step == 0) return t.fail("slice step cannot be zero");
  }
  int64_t start, stop;
  if (step > 0) {
    start = 0;
    stop = len;
    if (!lo.is_none()) {
      if (!slice_bound(t, lo, "start", start)) return Value::error();
      if (start < 0) start += len;
      start = std::clamp<int64_t>(start, 0, len);
    }
    if (!hi.is_none()) {
      if (!slice_bound(t, hi, "end", stop)) return Value::error();
      if (stop < 0) stop += len;
      stop = std::clamp<int64_t>(stop, 0, len);
    }
  } else {
    // A negative step defaults to walking from the last item down past the first.
    start = len - 1;
    stop = -1;
    if (!lo.is_none()) {
      if (!slice_bound(t, lo, "start", start)) return Value::error();
      if (start < 0) start += len;
      start = std::clamp<int64_t>(start, -1, len - 1);
    }
    if (!hi.is_none()) {
      if (!slice_bound(t, hi, "end", stop)) return Value::error();
      if (stop < 0) stop += len;
      stop = std::clamp<int64_t>(stop, -1, len - 1);
    }
  }
  // How many items are picked: item k is start + k * step, which stays within
  // [0, len). Counted wide, since a step near the int64 edges overflows
  // stop - start + step and -step.
  int64_t picked = 0;
  const __int128 wide_step = step;
  // Ceiling division: start 1, stop 8, step 3 picks 1, 4 and 7, and (8 - 1 + 3 - 1) / 3 = 3.
  if (step > 0 && stop > start) {
    picked =
        static_cast<int64_t>((static_cast<__int128>(stop) - start + wide_step - 1) / wide_step);
  }
  // The mirror case: start 7, stop -1, step -3 picks 7, 4 and 1, and (7 + 1 + 3 - 1) / 3 = 3.
  if (step < 0 && start > stop) {
    picked =
        static_cast<int64_t>((static_cast<__int128>(start) - stop - wide_step - 1) / -wide_step);
  }
  // A range slice is another range whose start is the item at start, whose step is the product of
  // the steps, and whose stop lies one step past the last pick. Example: range(0, 20, 2)[1:6:2]
  // picks 2, 6 and 10, giving start 2, step 4 and stop 14.
  if (x.tag() == Tag::kRange) {
    const RangeObj* r = x.as_range();
    RangeObj* out = t.heap().make_array<RangeObj>(1);
    if (out == nullptr) return t.fail_memory();
    __int128 new_start = static_cast<__int128>(r->start) + static_cast<__int128>(start) * r->step;
    __int128 new_step = static_cast<__int128>(r->step) * step;
    __int128 new_stop = new_start + new_step * picked;
    // The new bounds are computed in 128 bits and the slice fails if its stop or step leaves
    // int64.
    if (new_stop > INT64_MAX || new_stop < INT64_MIN || new_step > INT64_MAX ||
        new_step < INT64_MIN) {
      return t.fail("range slice out of the int64 range");
    }
    *out = RangeObj{static_cast<int64_t>(new_start), static_cast<int64_t>(new_stop),
                    static_cast<int64_t>(new_step), picked};
    return Value::object(Tag::kRange, out);
  }
  if (x.is_string()) {
    const StringObj* s = x.as_string();
    // Finding code points by index reads the bytes before them: by words for
    // a plain slice, byte by byte for a slice with a step.
    if (!s->ascii() && !(step == 1 ? t.charge_bytes(s->size) : t.charge_search(s->size))) {
      return Value::error();
    }
    if (step == 1) {
      // max(start, stop) yields an empty slice when stop lies before start; the code point count
      // is passed along as the new length.
      std::string_view part = string_slice(s, start, std::max(start, stop));
      return t.check(
          t.heap().string(part, static_cast<uint32_t>(std::max<int64_t>(0, stop - start))));
    }
    std::string_view text = s->view();
    std::string out;
    if (s->ascii()) {
      // In ASCII text code point k is byte k.
      for (int64_t k = 0; k < picked; ++k) out += text[static_cast<size_t>(start + k * step)];
    } else if (picked > 0) {
      // One walk from code point `start`, |step| code points at a time; the
      // picked items lie within the string, so the walk reads it at most once.
      auto continuation = [&](size_t i) {
        return base::utf8::is_continuation(static_cast<unsigned char>(text[i]));
      };
      // offset_of turns the code point index start into a byte offset.
      size_t at = unicode::offset_of(text, static_cast<size_t>(start));
      for (int64_t k = 0;; ++k) {
        // A code point spans its lead byte plus the continuation bytes after it.
        size_t end = at + 1;
        while (end < text.size() && continuation(end)) ++end;
        out.append(text.substr(at, end - at));
        // The walk stops at the last pick, so it never steps beyond it.
        if (k + 1 == picked) break;
        for (int64_t j = 0; j < (step > 0 ? step : -step); ++j) {
          if (step > 0) {
            // Forward, skip continuation bytes to the next lead byte; backward, step back until a
            // lead byte or offset 0.
            for (++at; at < text.size() && continuation(at);) ++at;
          } else {
            for (--at; at > 0 && continuation(at);) --at;
          }
        }
      }
    }
    if (!t.step(static_cast<uint64_t>(picked) / 16)) return Value::error();
    return t.check(t.heap().string(out, static_cast<uint32_t>(picked)));
  }
  uint32_t n;
  const Value* items = sequence_items(x, n);
  std::vector<Value> out;
  // Item k of the slice is the item at start + k * step; only the item values are copied into the
  // new list or tuple.
  for (int64_t k = 0; k < picked; ++k) out.push_back(items[start + k * step]);
  if (!t.step(out.size() / 16)) return Value::error();
  if (x.is_list()) return t.check(t.heap().list(out));
  return t.check(t.heap().tuple(out));
}

// Handles x[index] = v: a list needs an in-bounds index, negative ones counting from the end, and
// never grows; a dict inserts or overwrites the key. Both check that the container is mutable
// first.
bool set_index(Thread& t, Value x, Value index, Value v) {
  if (x.is_list()) {
    ListObj* l = x.as_list();
    if (!check_mutable_list(t, l)) return false;
    int64_t i;
    if (!sequence_index(t, index, l->size, i)) return false;
    l->items[i] = v;
    return true;
  }
  if (x.is_dict()) {
    DictObj* d = x.as_dict();
    if (!check_mutable_dict(t, d)) return false;
    return dict_set(t, d, index, v);
  }
  t.fail("Operation `[]=` not supported on type `" + std::string(type_name(x)) + "`");
  return false;
}

}  // namespace starlark

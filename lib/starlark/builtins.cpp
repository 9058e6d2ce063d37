// The standard global functions and the argument binder.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lib/base/utf8.hpp"
#include "lib/starlark/bigint.hpp"
#include "lib/starlark/evaluator.hpp"
#include "lib/starlark/format.hpp"
#include "lib/starlark/library.hpp"
#include "lib/starlark/operators.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {

// Binds args to sig's parameters in slots, one per parameter, with Value::unbound() for any not
// given. It then calls row.fn with self, the slots and the full args. Built-ins that take varargs
// or kwargs read those extras from args themselves.
Value call_builtin(Thread& t, const BuiltinRow& row, Value self, const Args& args) {
  const Signature& sig = row.sig;
  Value slots[6];
  // Positional arguments alone that the signature takes: nothing can be
  // missing, repeated or unknown.
  if (args.names.empty() && args.positional.size() <= sig.keyword_only &&
      args.positional.size() >= sig.required) {
    // Example: enumerate(x) has one positional, required 1 and keyword_only 2, so slot 0 gets x
    // and slot 1 stays unbound. Calls with more positionals than keyword_only never take this
    // path.
    const size_t n = args.positional.size();
    for (size_t i = 0; i < n; ++i) slots[i] = args.positional[i];
    for (size_t i = n; i < sig.count; ++i) slots[i] = Value::unbound();
    return row.fn(t, self, slots, args);
  }
  // Every slot starts unbound so that a later named argument can detect a repeat.
  for (int i = 0; i < sig.count; ++i) slots[i] = Value::unbound();
  size_t n = args.positional.size();
  // keyword_only is the number of parameters that may be given by position.
  size_t max_positional = sig.keyword_only;
  // Extra positionals are allowed only with varargs; they stay in args.positional rather than in
  // slots.
  if (n > max_positional && !sig.varargs) {
    if (max_positional == 0) {
      return t.fail("Too many positional arguments for call to `" + std::string(row.name) +
                    "`: expected none, got " + std::to_string(n));
    }
    return t.fail("Too many positional arguments for call to `" + std::string(row.name) +
                  "`: expected at most " + std::to_string(max_positional) + ", got " +
                  std::to_string(n));
  }
  for (size_t i = 0; i < std::min(n, max_positional); ++i) slots[i] = args.positional[i];
  for (size_t i = 0; i < args.names.size(); ++i) {
    std::string_view name = args.names[i];
    // The search starts at positional_only, so earlier parameters cannot be named. Example:
    // int(x="5") matches no slot, because x is positional-only there.
    int j = sig.positional_only;
    while (j < sig.count && sig.names[j] != name) ++j;
    if (j < sig.count) {
      // A slot already filled by position or by an earlier name is a repeat, e.g. int("7", 8,
      // base=8).
      if (!slots[j].is_unbound()) {
        return t.fail("Argument `" + std::string(name) + "` given more than once in call to `" +
                      std::string(row.name) + "`");
      }
      slots[j] = args.named[i];
    } else if (!sig.kwargs) {
      return t.fail("Unexpected keyword argument `" + std::string(name) + "` in call to `" +
                    std::string(row.name) + "`");
    }
  }
  if (sig.kwargs && args.names.size() > 1) {
    // Names spread from **kwargs may repeat explicit ones.
    std::vector<std::string_view> names(args.names.begin(), args.names.end());
    // Sorting brings equal names together so one adjacent_find finds any repeat, e.g. dict(a=1,
    // **{"a": 2}).
    std::sort(names.begin(), names.end());
    auto dup = std::adjacent_find(names.begin(), names.end());
    if (dup != names.end()) {
      return t.fail("Argument `" + std::string(*dup) + "` given more than once in call to `" +
                    std::string(row.name) + "`");
    }
  }
  // Only the first sig.required parameters must be bound; the rest may stay unbound, which
  // built-ins test with given.
  for (int j = 0; j < sig.required; ++j) {
    if (slots[j].is_unbound()) {
      return t.fail("Missing parameter `" + std::string(sig.names[j]) + "` for call to `" +
                    std::string(row.name) + "`");
    }
  }
  return row.fn(t, self, slots, args);
}

// Returns the failed value so a built-in can return it directly.
Value param_type_error(Thread& t, std::string_view param, std::string_view expected, Value got) {
  return t.fail("Type of parameter `" + std::string(param) + "` doesn't match, expected `" +
                std::string(expected) + "`, actual `" + std::string(type_name(got)) + "`");
}

// Only small ints fit. A big int fails with its decimal text rather than with a type error, and
// out is left untouched on any failure.
bool arg_int64(Thread& t, Value v, std::string_view param, int64_t& out) {
  if (v.is_small_int()) {
    out = v.as_small_int();
    return true;
  }
  if (v.is_big_int()) {
    t.fail("Integer value is too big to fit in i64: " + int_to_string(v));
    return false;
  }
  param_type_error(t, param, "int", v);
  return false;
}

bool arg_string(Thread& t, Value v, std::string_view param, std::string_view& out) {
  if (v.is_string()) {
    out = v.str();
    return true;
  }
  param_type_error(t, param, "str", v);
  return false;
}

bool arg_bool(Thread& t, Value v, std::string_view param, bool& out) {
  if (v.is_bool()) {
    out = v.as_bool();
    return true;
  }
  param_type_error(t, param, "bool", v);
  return false;
}

namespace {

// Calls a Starlark callable from a built-in.
Value call_back(Thread& t, Value fn, std::span<const Value> positional) {
  // Without an evaluator, built-ins cannot run Starlark callables such as key functions.
  if (t.evaluator == nullptr) return t.fail("no evaluator to call back into");
  Args args{positional, {}, {}};
  return t.evaluator->call(fn, args, Span{});
}

// Stops at the first item whose truth differs from want_all. all([]) is True and any([]) is False,
// since the loop never runs.
Value fn_all_any(Thread& t, Value x, bool want_all) {
  std::vector<Value> items;
  if (!collect(t, x, items)) return Value::error();
  for (const Value& v : items) {
    if (truth(v) != want_all) return Value::boolean(!want_all);
  }
  return Value::boolean(want_all);
}

Value fn_all(Thread& t, Value, const Value* s, const Args&) { return fn_all_any(t, s[0], true); }
Value fn_any(Thread& t, Value, const Value* s, const Args&) { return fn_all_any(t, s[0], false); }

Value fn_bool(Thread&, Value, const Value* s, const Args&) {
  // With no argument the result is False.
  return Value::boolean(given(s[0]) && truth(s[0]));
}

Value fn_chr(Thread& t, Value, const Value* s, const Args&) {
  int64_t i;
  if (!arg_int64(t, s[0], "i", i)) return Value::error();
  // Rejects values beyond the Unicode range and those in the surrogate range, which UTF-8 cannot
  // encode.
  if (i < 0 || i > 0x10FFFF || (i >= 0xD800 && i <= 0xDFFF)) {
    return t.fail("chr() arg not in range: " + std::to_string(i));
  }
  std::string out;
  base::utf8::append(static_cast<char32_t>(i), out);
  return t.check(t.heap().string(out, 1));
}

Value fn_dict(Thread& t, Value, const Value* s, const Args& args) {
  Value r = t.check(t.heap().empty_dict());
  if (r.is_error()) return r;
  // dict_update merges both the positional pairs and the keyword arguments from args into the new
  // dict.
  if (!dict_update(t, r.as_dict(), s[0], args)) return Value::error();
  return r;
}

Value fn_dir(Thread& t, Value, const Value* s, const Args&) {
  std::vector<Value> names;
  // Lists only the built-in methods registered for the value's tag.
  for (const BuiltinRow& m : methods_of(s[0].tag())) {
    Value n = t.check(t.heap().string(m.name));
    if (n.is_error()) return n;
    names.push_back(n);
  }
  return t.check(t.heap().list(names));
}

Value fn_enumerate(Thread& t, Value, const Value* s, const Args&) {
  int64_t start = 0;
  if (given(s[1]) && !arg_int64(t, s[1], "start", start)) return Value::error();
  std::vector<Value> items;
  if (!collect(t, s[0], items)) return Value::error();
  std::vector<Value> out;
  out.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    // Index i is offset by start, so enumerate(x, 10) numbers items from 10.
    Value pair[2] = {Value::small_int(start + static_cast<int64_t>(i)), items[i]};
    Value tu = t.check(t.heap().tuple(pair));
    if (tu.is_error()) return tu;
    out.push_back(tu);
  }
  return t.check(t.heap().list(out));
}

Value fn_fail(Thread& t, Value, const Value*, const Args& args) {
  // Each positional is appended after a space in its str form, so fail("x", 1) gives "fail: x 1".
  std::string msg = "fail:";
  for (const Value& v : args.positional) {
    msg += ' ';
    if (!write_str(t, v, msg)) return Value::error();
  }
  return t.fail(msg);
}

Value fn_float_standard(Thread& t, Value, const Value* s, const Args&) {
  Value x = s[0];
  // float() with no argument is 0.0; a bool gives 1.0 or 0.0.
  if (!given(x)) return Value::floating(0);
  if (x.is_bool()) return Value::floating(x.as_bool() ? 1 : 0);
  if (x.is_number()) {
    double d;
    if (!to_double(t, x, d)) return Value::error();
    return Value::floating(d);
  }
  return param_type_error(t, "x", "int | float | bool", x);
}

Value fn_abs_standard(Thread& t, Value, const Value* s, const Args&) {
  Value x = s[0];
  if (x.is_float()) return Value::floating(std::fabs(x.as_float()));
  // int_neg handles INT64_MIN, whose absolute value needs a big int.
  if (x.is_int()) return int_sign(x) < 0 ? int_neg(t, x) : x;
  return param_type_error(t, "x", "int | float", x);
}

Value fn_getattr(Thread& t, Value, const Value* s, const Args&) {
  std::string_view name;
  if (!arg_string(t, s[1], "name", name)) return Value::error();
  // Only built-in methods count as attributes. A method that is found is returned as a
  // bound-method object holding x as self.
  const BuiltinRow* m = find_method(s[0].tag(), name);
  if (m == nullptr) {
    // The default is used only when the attribute is missing; a failed name check still fails.
    if (given(s[2])) return s[2];
    return t.fail("Object of type `" + std::string(type_name(s[0])) + "` has no attribute `" +
                  std::string(name) + "`");
  }
  BoundMethodObj* b = t.heap().make_array<BoundMethodObj>(1);
  if (b == nullptr) return t.fail_memory();
  b->method = m;
  b->self = s[0];
  return Value::object(Tag::kBoundMethod, b);
}

Value fn_hasattr(Thread& t, Value, const Value* s, const Args&) {
  std::string_view name;
  if (!arg_string(t, s[1], "name", name)) return Value::error();
  return Value::boolean(find_method(s[0].tag(), name) != nullptr);
}

Value fn_hash(Thread& t, Value, const Value* s, const Args&) {
  std::string_view text;
  if (!arg_string(t, s[0], "x", text)) return Value::error();
  // Charges one step per byte before hashing.
  if (!t.charge_bytes(text.size())) return Value::error();
  // 31-polynomial over the UTF-16 code units, in 32-bit arithmetic.
  uint32_t h = 0;
  for (size_t i = 0; i < text.size();) {
    // word keeps its high bit set when fewer than eight bytes remain, so the tail always takes the
    // per-character path below.
    uint64_t word = 0x80;
    if (i + 8 <= text.size()) std::memcpy(&word, text.data() + i, 8);
    if ((word & 0x8080808080808080ull) == 0) {
      // Eight ASCII units at once: h * 31^8 + the units' own terms, whose
      // products do not wait on each other.
      constexpr uint32_t kPow[9] = {1u,        31u,        961u,        29791u,     923521u,
                                    28629151u, 887503681u, 1742810335u, 2487512833u};
      const auto* b = reinterpret_cast<const unsigned char*>(text.data() + i);
      uint32_t terms = 0;
      // Unit k is weighted by 31^(7-k), so the first unit gets the highest power. This matches
      // eight successive h*31+unit steps.
      for (int k = 0; k < 8; ++k) terms += b[k] * kPow[7 - k];
      h = h * kPow[8] + terms;
      i += 8;
      continue;
    }
    char32_t c = base::utf8::decode(text, i);
    // Code points from 0x10000 up count as their two UTF-16 surrogates; U+1F600 contributes
    // 0xD83D, then 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      h = h * 31 + (0xD800 + (c >> 10));
      h = h * 31 + (0xDC00 + (c & 0x3FF));
    } else {
      // Example: "ab" hashes to 97*31+98 = 3105.
      h = h * 31 + c;
    }
  }
  // The 32-bit result is read as signed, so a hash can be negative.
  return Value::small_int(static_cast<int32_t>(h));
}

// int(x, base): parsing of strings in base 2..36, or 0 for the literal's own.
Value parse_int(Thread& t, std::string_view text, int64_t base) {
  // text stays whole for the error message while s is trimmed.
  std::string_view s = text;
  auto cannot = [&]() {
    return t.fail("Cannot parse `" + std::string(text) + "` as an integer in base " +
                  std::to_string(base));
  };
  bool neg = false;
  // Only one sign is taken; "+-5" reaches the digit loop with '-' and fails there.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  int b = static_cast<int>(base);
  if (s.size() >= 2 && s[0] == '0') {
    char p = static_cast<char>(s[1] | 0x20);
    int pb = p == 'x' ? 16 : p == 'o' ? 8 : p == 'b' ? 2 : 0;
    // A prefix is stripped when base is 0 or equals the prefix's base, so "0x1f" is 31 in base 16.
    // In base 36 the 'x' stays a digit and the whole text is read as base-36 digits. In base 10
    // the 'x' fails the digit check.
    if (pb != 0 && (b == 0 || b == pb)) {
      b = pb;
      s.remove_prefix(2);
    } else if (b == 0) {
      // A literal's leading zero: only "0" itself, possibly repeated zeros.
      if (s.find_first_not_of('0') != std::string_view::npos) return cannot();
      // "00" passes as 0 in base 10, while "012" has already been rejected.
      b = 10;
    }
  }
  // Base 0 without a prefix reads decimal.
  if (b == 0) b = 10;
  // Rejects empty or sign-only text, and a prefix with nothing after it, such as "0x".
  if (s.empty()) return cannot();
  for (char c : s) {
    // Non-alphanumeric characters map to 99, above every base, so they fail the same check as
    // digits too large for b.
    int d = c >= '0' && c <= '9'                       ? c - '0'
            : ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? (c | 0x20) - 'a' + 10
                                                       : 99;
    if (d >= b) return cannot();
  }
  // Every digit is valid for b here, as int_from_digits requires.
  return int_from_digits(t, s, b, neg);
}

Value fn_int(Thread& t, Value, const Value* s, const Args&) {
  Value x = s[0];
  if (given(s[1])) {
    // An explicit base applies only to strings; even int(5, 10) fails.
    if (!x.is_string()) return t.fail("can't convert non-string with explicit base");
    int64_t base;
    if (!arg_int64(t, s[1], "base", base)) return Value::error();
    if (base != 0 && (base < 2 || base > 36)) {
      return t.fail("`" + std::to_string(base) +
                    "` is not a valid base: it must be 0 or between 2 and 36");
    }
    return parse_int(t, x.str(), base);
  }
  // Ints are returned unchanged. Floats are truncated toward zero by int_from_double, so -2.7
  // gives -2.
  if (x.is_int()) return x;
  if (x.is_bool()) return Value::small_int(x.as_bool() ? 1 : 0);
  if (x.is_float()) {
    double d = x.as_float();
    if (!std::isfinite(d)) {
      return t.fail(std::string("cannot convert float ") + (std::isnan(d) ? "nan" : "inf") +
                    " to integer");
    }
    return int_from_double(t, d);
  }
  // Without a base, strings parse in base 10, so prefixed text like "0x10" is rejected.
  if (x.is_string()) return parse_int(t, x.str(), 10);
  return param_type_error(t, "x", "int | float | bool | str", x);
}

Value fn_len(Thread& t, Value, const Value* s, const Args&) {
  Value x = s[0];
  // Each length is read from the object's stored count, with no iteration.
  switch (x.tag()) {
    case Tag::kString:
      return Value::small_int(x.as_string()->length);
    case Tag::kList:
      return Value::small_int(x.as_list()->size);
    case Tag::kTuple:
      return Value::small_int(x.as_tuple()->size);
    case Tag::kDict:
      return Value::small_int(x.as_dict()->count);
    case Tag::kRange:
      return Value::small_int(x.as_range()->length);
    default:
      return t.fail("Value of type `" + std::string(type_name(x)) + "` has no length");
  }
}

Value fn_list(Thread& t, Value, const Value* s, const Args&) {
  std::vector<Value> items;
  // With no argument the result is an empty list.
  if (given(s[0]) && !collect(t, s[0], items)) return Value::error();
  return t.check(t.heap().list(items));
}

Value fn_tuple(Thread& t, Value, const Value* s, const Args&) {
  // A tuple is returned itself rather than copied, since tuples cannot be modified.
  if (given(s[0]) && s[0].is_tuple()) return s[0];
  std::vector<Value> items;
  if (given(s[0]) && !collect(t, s[0], items)) return Value::error();
  return t.check(t.heap().tuple(items));
}

Value min_max(Thread& t, const Value* s, const Args& args, bool want_max, std::string_view name) {
  std::vector<Value> items;
  // The only parameter, key, is keyword-only, so the items arrive only in args.positional.
  if (args.positional.size() == 0) {
    return t.fail(std::string(name) + "() requires at least one positional argument");
  }
  // A single positional is iterated, while several are compared directly: max([1, 3]) and max(1,
  // 3) both give 3.
  if (args.positional.size() == 1) {
    if (!collect(t, args.positional[0], items)) return Value::error();
  } else {
    items.assign(args.positional.begin(), args.positional.end());
  }
  if (items.empty()) return t.fail(std::string(name) + "() arg is an empty sequence");
  if (!t.charge_items(items.size())) return Value::error();
  Value key = s[0];
  // key=None behaves as if no key were given.
  bool use_key = given(key) && !key.is_none();
  Value best = items[0];
  Value best_key = best;
  if (use_key) {
    best_key = call_back(t, key, std::span<const Value>(&items[0], 1));
    if (best_key.is_error()) return best_key;
  }
  for (size_t i = 1; i < items.size(); ++i) {
    Value k = items[i];
    if (use_key) {
      k = call_back(t, key, std::span<const Value>(&items[i], 1));
      if (k.is_error()) return k;
    }
    int c;
    if (!compare(t, k, best_key, want_max ? ">" : "<", c)) return Value::error();
    // The strict comparison keeps the first of several equal items; key is called exactly once per
    // item.
    if (want_max ? c > 0 : c < 0) {
      best = items[i];
      best_key = k;
    }
  }
  return best;
}

Value fn_max(Thread& t, Value, const Value* s, const Args& args) {
  return min_max(t, s, args, true, "max");
}
Value fn_min(Thread& t, Value, const Value* s, const Args& args) {
  return min_max(t, s, args, false, "min");
}

Value fn_ord(Thread& t, Value, const Value* s, const Args&) {
  std::string_view text;
  if (!arg_string(t, s[0], "c", text)) return Value::error();
  // Compares the stored length with 1 and then decodes the first code point from the UTF-8 bytes.
  if (s[0].as_string()->length != 1) {
    return t.fail("ord() expected a string of length 1, got a string of length " +
                  std::to_string(s[0].as_string()->length));
  }
  size_t i = 0;
  return Value::small_int(base::utf8::decode(text, i));
}

Value fn_range(Thread& t, Value, const Value* s, const Args&) {
  int64_t start = 0, stop, step = 1;
  // With two or more arguments the first is start; with only one it is stop.
  if (given(s[1])) {
    if (!arg_int64(t, s[0], "start", start) || !arg_int64(t, s[1], "stop", stop)) {
      return Value::error();
    }
  } else if (!arg_int64(t, s[0], "stop", stop)) {
    return Value::error();
  }
  if (given(s[2]) && !arg_int64(t, s[2], "step", step)) return Value::error();
  if (step == 0) return t.fail("range() step argument must not be zero");
  __int128 n = 0;
  // The item count is ceil((stop-start)/step), computed in 128 bits so that differences between
  // int64 extremes cannot overflow. Example: range(0, 10, 3) gives (10+2)/3 = 4 items: 0, 3, 6, 9.
  // An empty range leaves n at 0.
  if (step > 0 && stop > start) n = (static_cast<__int128>(stop) - start + step - 1) / step;
  if (step < 0 && start > stop)
    n = (static_cast<__int128>(start) - stop + (-static_cast<__int128>(step)) - 1) /
        (-static_cast<__int128>(step));
  // range(INT64_MIN, INT64_MAX) would have 2^64-1 items, more than the int64 length can hold.
  if (n > INT64_MAX) return t.fail("range() has too many items");
  RangeObj* r = t.heap().make_array<RangeObj>(1);
  if (r == nullptr) return t.fail_memory();
  *r = RangeObj{start, stop, step, static_cast<int64_t>(n)};
  return Value::object(Tag::kRange, r);
}

Value fn_repr(Thread& t, Value, const Value* s, const Args&) {
  std::string out;
  if (!write_repr(t, s[0], out)) return Value::error();
  return t.check(t.heap().string(out));
}

Value fn_str(Thread& t, Value, const Value* s, const Args&) {
  // A string is returned itself; other values are rendered by write_str.
  if (s[0].is_string()) return s[0];
  std::string out;
  if (!write_str(t, s[0], out)) return Value::error();
  return t.check(t.heap().string(out));
}

Value fn_reversed(Thread& t, Value, const Value* s, const Args&) {
  std::vector<Value> items;
  if (!collect(t, s[0], items)) return Value::error();
  std::reverse(items.begin(), items.end());
  return t.check(t.heap().list(items));
}

Value fn_sorted(Thread& t, Value, const Value* s, const Args&) {
  std::vector<Value> items;
  if (!collect(t, s[0], items)) return Value::error();
  bool reverse = false;
  // A non-bool reverse is not an error: the failure is cleared and its truth is used instead.
  if (given(s[2]) && !arg_bool(t, s[2], "reverse", reverse)) {
    t.clear_error();
    reverse = truth(s[2]);
  }
  std::vector<Value> keys = items;
  if (given(s[1]) && !s[1].is_none()) {
    for (size_t i = 0; i < items.size(); ++i) {
      // Keys are computed once per item before sorting, so the key function runs n times however
      // many comparisons follow.
      keys[i] = call_back(t, s[1], std::span<const Value>(&items[i], 1));
      if (keys[i].is_error()) return keys[i];
    }
  }
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  size_t n = items.size();
  // Charges about n·log2(n)/4 steps. Example: 1,000 items have bit length 10, giving 2,500 steps.
  if (!t.step(n * (n > 1 ? 64 - static_cast<size_t>(__builtin_clzll(n)) : 1) / 4)) {
    return Value::error();
  }
  bool failed = false;
  // Sorting indices keeps items and keys aligned. stable_sort keeps equal keys in their original
  // order even when reversed, because reverse tests c > 0 rather than negating the result.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    // After the first failed comparison, every call answers false without comparing. The sort then
    // finishes without further work and the error set by compare is returned.
    if (failed) return false;
    int c;
    if (!compare(t, keys[a], keys[b], "<", c)) {
      failed = true;
      return false;
    }
    return reverse ? c > 0 : c < 0;
  });
  if (failed) return Value::error();
  std::vector<Value> out;
  out.reserve(n);
  for (size_t i : order) out.push_back(items[i]);
  return t.check(t.heap().list(out));
}

Value fn_type(Thread& t, Value, const Value* s, const Args&) {
  return t.check(t.heap().string(type_name(s[0])));
}

Value fn_zip(Thread& t, Value, const Value*, const Args& args) {
  std::vector<std::vector<Value>> seqs(args.positional.size());
  // The result is as long as the shortest input.
  size_t n = SIZE_MAX;
  for (size_t i = 0; i < args.positional.size(); ++i) {
    if (!collect(t, args.positional[i], seqs[i])) return Value::error();
    n = std::min(n, seqs[i].size());
  }
  // zip() with no arguments gives an empty list instead of SIZE_MAX rows.
  if (seqs.empty()) n = 0;
  std::vector<Value> out;
  out.reserve(n);
  std::vector<Value> row(seqs.size());
  for (size_t k = 0; k < n; ++k) {
    for (size_t i = 0; i < seqs.size(); ++i) row[i] = seqs[i][k];
    Value tu = t.check(t.heap().tuple(row));
    if (tu.is_error()) return tu;
    out.push_back(tu);
  }
  return t.check(t.heap().list(out));
}

constexpr Signature with_kwargs(Signature s) {
  s.kwargs = true;
  return s;
}
constexpr Signature with_varargs(Signature s) {
  s.varargs = true;
  return s;
}
// Parameters from `named_from` on may also be given by name.
constexpr Signature nameable_from(Signature s, uint8_t named_from) {
  // In kStandard, enumerate and int pass 1: x stays positional-only, while start or base may be
  // given by name.
  s.positional_only = named_from;
  return s;
}
// Parameters from `from` on are keyword-only.
constexpr Signature keyword_only_from(Signature s, uint8_t from) {
  s.keyword_only = from;
  // Clamped so that no positional-only parameter lies past the keyword-only boundary, where it
  // could be given neither by position nor by name.
  if (s.positional_only > from) s.positional_only = from;
  return s;
}

// Each row gives the global's name, its function and its signature. For example, getattr requires
// x and name while default is optional. max and min take their items as varargs and key only by
// name, and sorted takes key and reverse only by name.
constexpr BuiltinRow kStandard[] = {
    {"abs", fn_abs_standard, positional(1, {"x"}, 1), ""},
    {"all", fn_all, positional(1, {"x"}, 1), ""},
    {"any", fn_any, positional(1, {"x"}, 1), ""},
    {"bool", fn_bool, positional(0, {"x"}, 1), ""},
    {"chr", fn_chr, positional(1, {"i"}, 1), ""},
    {"dict", fn_dict, with_kwargs(positional(0, {"pairs"}, 1)), ""},
    {"dir", fn_dir, positional(1, {"x"}, 1), ""},
    {"enumerate", fn_enumerate, nameable_from(positional(1, {"x", "start"}, 2), 1), ""},
    {"fail", fn_fail, with_varargs(positional(0, {}, 0)), ""},
    {"float", fn_float_standard, positional(0, {"x"}, 1), ""},
    {"getattr", fn_getattr, positional(2, {"x", "name", "default"}, 3), ""},
    {"hasattr", fn_hasattr, positional(2, {"x", "name"}, 2), ""},
    {"hash", fn_hash, positional(1, {"x"}, 1), ""},
    {"int", fn_int, nameable_from(positional(1, {"x", "base"}, 2), 1), ""},
    {"len", fn_len, positional(1, {"x"}, 1), ""},
    {"list", fn_list, positional(0, {"x"}, 1), ""},
    {"max", fn_max, with_varargs(keyword_only_from(positional(0, {"key"}, 1), 0)), ""},
    {"min", fn_min, with_varargs(keyword_only_from(positional(0, {"key"}, 1), 0)), ""},
    {"ord", fn_ord, positional(1, {"c"}, 1), ""},
    {"range", fn_range, positional(1, {"start_or_stop", "stop", "step"}, 3), ""},
    {"repr", fn_repr, positional(1, {"x"}, 1), ""},
    {"reversed", fn_reversed, positional(1, {"x"}, 1), ""},
    {"sorted", fn_sorted, keyword_only_from(positional(1, {"x", "key", "reverse"}, 3), 1), ""},
    {"str", fn_str, positional(1, {"x"}, 1), ""},
    {"tuple", fn_tuple, positional(0, {"x"}, 1), ""},
    {"type", fn_type, positional(1, {"x"}, 1), ""},
    {"zip", fn_zip, with_varargs(positional(0, {}, 0)), ""},
};

}  // namespace

// Returns a view of the static table, which stays valid for the whole program.
std::span<const BuiltinRow> standard_functions() { return kStandard; }

}  // namespace starlark

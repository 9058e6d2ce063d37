// The 26 functions of the JMESPath specification.
//
// Number kinds: integers stay integers where the operation is exact on them
// (length, abs and sum of integers, min/max/min_by/max_by return an element
// itself, to_number of an integer text), ceil and floor give an integer
// whenever the result fits 64 bits, and everything else is a float (avg, any
// float operand). Non-negative integer results are u64, negative ones i64.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "lib/base/substring.hpp"
#include "lib/base/utf8.hpp"
#include "lib/jmespath/literal.hpp"
#include "lib/jmespath/runtime.hpp"
#include "lib/json/write.hpp"

namespace jmespath {
namespace {

template <class T>
using Result = base::Result<T, Error>;
using Args = std::span<const Value>;

constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

// An integral double as an integer when it fits 64 bits, else the double.
Value integral(double r) {
  if (r >= 0 && r < kTwo64) return Value::u64(static_cast<uint64_t>(r));
  if (r < 0 && r >= -kTwo63) return Value::i64(static_cast<int64_t>(r));
  return Value::f64(r);
}

// An integer sum as u64/i64 when it fits, else the nearest double.
Value integer(__int128 v) {
  if (v >= 0 && v <= static_cast<__int128>(UINT64_MAX)) return Value::u64(static_cast<uint64_t>(v));
  if (v < 0 && v >= static_cast<__int128>(INT64_MIN)) return Value::i64(static_cast<int64_t>(v));
  return Value::f64(static_cast<double>(v));
}

// Compact JSON of `v` written to `out`, keys in the object's (sorted) order,
// through one TextOut so that the text grows geometrically. Returns false
// once the output passes kMaxValueBytes.
// Requires: v.depth() <= kMaxValueDepth (true of every value a search holds).
bool write_value(const Value& v, json::TextOut& out) {
  switch (v.type()) {
    case Type::kNull:
    case Type::kExpref:
      out.put("null");
      break;
    case Type::kBool:
      out.put(v.as_bool() ? std::string_view("true") : std::string_view("false"));
      break;
    case Type::kI64:
      json::write_i64(v.as_i64(), out);
      break;
    case Type::kU64:
      json::write_u64(v.as_u64(), out);
      break;
    case Type::kF64:
      json::write_f64(v.as_f64(), out);
      break;
    case Type::kString:
      json::write_string(v.as_string(), out);
      break;
    case Type::kArray: {
      out.put('[');
      bool first = true;
      for (const Value& e : v.as_array()) {
        if (!first) out.put(',');
        first = false;
        if (!write_value(e, out)) return false;
      }
      out.put(']');
      break;
    }
    case Type::kObject: {
      out.put('{');
      bool first = true;
      for (const Member& m : v.as_object()) {
        if (!first) out.put(',');
        first = false;
        json::write_string(m.key, out);
        out.put(':');
        if (!write_value(m.value, out)) return false;
      }
      out.put('}');
      break;
    }
  }
  return out.size() <= kMaxValueBytes;
}

// The work of formatting one value of to_string, in items: about what a
// float's shortest round-trip digits take.
constexpr uint64_t kFormatItems = 4;

// Sort keys of sort_by / min_by / max_by: all numbers or all strings.
Result<std::vector<Value>> sort_keys(CallContext& ctx, const Value& items, const Value& ref) {
  std::vector<Value> keys;
  keys.reserve(items.as_array().size());
  Type first = Type::kNull;
  for (const Value& e : items.as_array()) {
    QUORUM_TRY(Value k, ctx.call(ref, e));
    bool ok = keys.empty() ? (k.is_number() || k.is_string())
                           : (k.is_number() == (first != Type::kString) &&
                              k.is_string() == (first == Type::kString));
    if (!ok) {
      std::string expected = keys.empty() ? "number|string" : std::string(type_name(first));
      return base::err(
          ctx.error(ErrorCode::kInvalidType, "Argument 1 must return " + expected +
                                                 " but invocation " + std::to_string(keys.size()) +
                                                 " returned " + std::string(type_name(k))));
    }
    if (keys.empty()) first = k.type();
    keys.push_back(std::move(k));
  }
  return keys;
}

// Requires: both numbers or both strings. Adds the bytes it compares to
// `bytes`.
int order(const Value& a, const Value& b, uint64_t& bytes) {
  if (a.is_string()) {
    bytes += std::min(a.as_string().size(), b.as_string().size());
    int c = a.as_string().compare(b.as_string());
    return (c > 0) - (c < 0);
  }
  return order_numbers(a, b);
}

// A sort of n items makes about n log2 n comparisons: charged before it runs,
// so that a sort too long for the budget never starts.
Result<base::Unit> charge_sort(CallContext& ctx, size_t n) {
  uint64_t log = n > 1 ? 64 - static_cast<uint64_t>(__builtin_clzll(n)) : 1;
  return ctx.charge_items(n * log);
}

// A stable sort of `keys` (numbers or strings), charged by its comparisons
// and the bytes they read. Returns the positions in sorted order.
Result<std::vector<uint32_t>> sorted_positions(CallContext& ctx, const Array& keys) {
  QUORUM_CHECK(charge_sort(ctx, keys.size()));
  std::vector<uint32_t> perm(keys.size());
  std::iota(perm.begin(), perm.end(), 0);
  uint64_t bytes = 0;
  std::stable_sort(perm.begin(), perm.end(),
                   [&](uint32_t a, uint32_t b) { return order(keys[a], keys[b], bytes) < 0; });
  QUORUM_CHECK(ctx.charge_bytes(bytes));
  return perm;
}

Result<Value> fn_abs(CallContext&, Args args) {
  const Value& v = args[0];
  switch (v.type()) {
    case Type::kI64: {
      int64_t i = v.as_i64();
      // Two's complement negation in unsigned arithmetic also covers INT64_MIN.
      return Value::u64(i < 0 ? uint64_t{0} - static_cast<uint64_t>(i) : static_cast<uint64_t>(i));
    }
    case Type::kU64:
      return v;
    default:
      return Value::f64(std::fabs(v.as_f64()));
  }
}

Result<Value> fn_avg(CallContext&, Args args) {
  const Array& items = args[0].as_array();
  if (items.empty()) return Value();
  double sum = 0;
  for (const Value& e : items) sum += e.number_as_f64();
  return Value::f64(sum / static_cast<double>(items.size()));
}

Result<Value> fn_ceil(CallContext&, Args args) {
  if (args[0].type() != Type::kF64) return args[0];
  return integral(std::ceil(args[0].as_f64()));
}

Result<Value> fn_floor(CallContext&, Args args) {
  if (args[0].type() != Type::kF64) return args[0];
  return integral(std::floor(args[0].as_f64()));
}

Result<Value> fn_contains(CallContext& ctx, Args args) {
  const Value& subject = args[0];
  const Value& search = args[1];
  if (subject.is_string()) {
    if (!search.is_string()) return Value::boolean(false);
    const std::string& text = subject.as_string();
    const std::string& needle = search.as_string();
    if (needle.empty()) return Value::boolean(true);
    size_t pos = base::Searcher(needle, base::Searcher::Direction::kForward).find(text);
    bool found = pos != base::Searcher::npos;
    QUORUM_CHECK(ctx.charge_searched(found ? pos + needle.size() : text.size()));
    return Value::boolean(found);
  }
  // One charge for the whole scan: its work is bounded by the array's size.
  EqualityWork work;
  bool found = false;
  for (const Value& e : subject.as_array()) {
    if ((found = equal(e, search, work))) break;
  }
  QUORUM_CHECK(ctx.charge_items(work.items));
  QUORUM_CHECK(ctx.charge_bytes(work.bytes));
  return Value::boolean(found);
}

Result<Value> fn_ends_with(CallContext& ctx, Args args) {
  QUORUM_CHECK(ctx.charge_bytes(args[1].as_string().size()));
  return Value::boolean(std::string_view(args[0].as_string()).ends_with(args[1].as_string()));
}

Result<Value> fn_starts_with(CallContext& ctx, Args args) {
  QUORUM_CHECK(ctx.charge_bytes(args[1].as_string().size()));
  return Value::boolean(std::string_view(args[0].as_string()).starts_with(args[1].as_string()));
}

Result<Value> fn_join(CallContext& ctx, Args args) {
  const std::string& glue = args[0].as_string();
  const Array& items = args[1].as_array();
  // Size first, so that a huge result is refused before it is allocated.
  uint64_t total = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    total += items[i].as_string().size() + (i ? glue.size() : 0);
    if (total > kMaxValueBytes) return base::err(ctx.error(ErrorCode::kLimit, "Value too large"));
  }
  QUORUM_CHECK(ctx.charge_bytes(total));
  std::string out;
  out.reserve(total);
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += glue;
    out += items[i].as_string();
  }
  return Value::string(std::move(out));
}

// The bytes of an object's keys, which keys() and merge() copy.
uint64_t key_bytes(const Value& object) {
  uint64_t n = 0;
  for (const Member& m : object.as_object()) n += m.key.size();
  return n;
}

Result<Value> fn_keys(CallContext& ctx, Args args) {
  QUORUM_CHECK(ctx.charge_items(args[0].as_object().size()));
  QUORUM_CHECK(ctx.charge_bytes(key_bytes(args[0])));
  Array out;
  out.reserve(args[0].as_object().size());
  for (const Member& m : args[0].as_object()) out.push_back(Value::string(m.key));
  return Value::array(std::move(out));
}

Result<Value> fn_values(CallContext& ctx, Args args) {
  QUORUM_CHECK(ctx.charge_items(args[0].as_object().size()));
  Array out;
  out.reserve(args[0].as_object().size());
  for (const Member& m : args[0].as_object()) out.push_back(m.value);
  return Value::array(std::move(out));
}

Result<Value> fn_length(CallContext& ctx, Args args) {
  const Value& v = args[0];
  if (v.is_string()) {
    QUORUM_CHECK(ctx.charge_bytes(v.as_string().size()));
    return Value::count(base::utf8::count(v.as_string()));
  }
  if (v.is_array()) return Value::count(v.as_array().size());
  return Value::count(v.as_object().size());
}

Result<Value> fn_map(CallContext& ctx, Args args) {
  Array out;
  out.reserve(args[1].as_array().size());
  for (const Value& e : args[1].as_array()) {
    QUORUM_TRY(Value r, ctx.call(args[0], e));
    out.push_back(std::move(r));
  }
  return ctx.make_array(std::move(out));
}

// The first greatest (sign 1) or least (sign -1) item of `keys`.
Result<size_t> extreme_position(CallContext& ctx, const Array& keys, int sign) {
  size_t best = 0;
  uint64_t bytes = 0;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (order(keys[i], keys[best], bytes) * sign > 0) best = i;
  }
  QUORUM_CHECK(ctx.charge_bytes(bytes));
  return best;
}

Result<Value> extreme(CallContext& ctx, Args args, int sign) {
  const Array& items = args[0].as_array();
  if (items.empty()) return Value();
  QUORUM_TRY(size_t best, extreme_position(ctx, items, sign));
  return items[best];
}

Result<Value> fn_max(CallContext& ctx, Args args) { return extreme(ctx, args, 1); }
Result<Value> fn_min(CallContext& ctx, Args args) { return extreme(ctx, args, -1); }

Result<Value> extreme_by(CallContext& ctx, Args args, int sign) {
  const Array& items = args[0].as_array();
  if (items.empty()) return Value();
  QUORUM_TRY(std::vector<Value> keys, sort_keys(ctx, args[0], args[1]));
  QUORUM_TRY(size_t best, extreme_position(ctx, keys, sign));
  return items[best];
}

Result<Value> fn_max_by(CallContext& ctx, Args args) { return extreme_by(ctx, args, 1); }
Result<Value> fn_min_by(CallContext& ctx, Args args) { return extreme_by(ctx, args, -1); }

Result<Value> fn_merge(CallContext& ctx, Args args) {
  if (args.size() == 1) return args[0];
  Members all;
  size_t n = 0;
  uint64_t bytes = 0;
  for (const Value& a : args) {
    n += a.as_object().size();
    bytes += key_bytes(a);
  }
  QUORUM_CHECK(charge_sort(ctx, n));
  QUORUM_CHECK(ctx.charge_bytes(bytes));
  all.reserve(n);
  for (const Value& a : args) {
    for (const Member& m : a.as_object()) all.push_back(m);
  }
  return ctx.make_object(std::move(all));
}

Result<Value> fn_not_null(CallContext&, Args args) {
  for (const Value& a : args) {
    if (!a.is_null()) return a;
  }
  return Value();
}

Result<Value> fn_reverse(CallContext& ctx, Args args) {
  const Value& v = args[0];
  if (v.is_array()) {
    QUORUM_CHECK(ctx.charge_items(v.as_array().size()));
    Array out(v.as_array().rbegin(), v.as_array().rend());
    return Value::array(std::move(out));
  }
  // Reverse by characters: copy each UTF-8 sequence whole, from the back.
  const std::string& s = v.as_string();
  QUORUM_CHECK(ctx.charge_items(s.size()));
  std::string out;
  out.reserve(s.size());
  size_t end = s.size();
  while (end > 0) {
    size_t start = end - 1;
    while (start > 0 && base::utf8::is_continuation(s[start]) && end - start < 4)
      --start;
    out.append(s, start, end - start);
    end = start;
  }
  return Value::string(std::move(out));
}

Result<Value> fn_sort(CallContext& ctx, Args args) {
  const Array& items = args[0].as_array();
  QUORUM_TRY(std::vector<uint32_t> perm, sorted_positions(ctx, items));
  Array out;
  out.reserve(items.size());
  for (uint32_t i : perm) out.push_back(items[i]);
  return Value::array(std::move(out));
}

Result<Value> fn_sort_by(CallContext& ctx, Args args) {
  const Array& items = args[0].as_array();
  QUORUM_TRY(std::vector<Value> keys, sort_keys(ctx, args[0], args[1]));
  QUORUM_TRY(std::vector<uint32_t> perm, sorted_positions(ctx, keys));
  Array out;
  out.reserve(items.size());
  for (uint32_t i : perm) out.push_back(items[i]);
  return Value::array(std::move(out));
}

Result<Value> fn_sum(CallContext&, Args args) {
  const Array& items = args[0].as_array();
  bool all_integers = std::all_of(items.begin(), items.end(),
                                  [](const Value& e) { return e.type() != Type::kF64; });
  if (all_integers) {
    // 2^22 values below 2^64 cannot overflow 128 bits.
    __int128 total = 0;
    for (const Value& e : items) {
      total += e.type() == Type::kI64 ? static_cast<__int128>(e.as_i64())
                                      : static_cast<__int128>(e.as_u64());
    }
    return integer(total);
  }
  double total = 0;
  for (const Value& e : items) total += e.number_as_f64();
  return Value::f64(total);
}

Result<Value> fn_to_array(CallContext& ctx, Args args) {
  if (args[0].is_array()) return args[0];
  return ctx.make_array(Array{args[0]});
}

Result<Value> fn_to_number(CallContext& ctx, Args args) {
  const Value& v = args[0];
  if (v.is_number()) return v;
  if (!v.is_string()) return Value();
  QUORUM_CHECK(ctx.charge_bytes(v.as_string().size()));
  auto n = parse_json_number(v.as_string());
  return n ? *n : Value();
}

Result<Value> fn_to_string(CallContext& ctx, Args args) {
  const Value& v = args[0];
  if (v.is_string()) return v;
  // Charged before it is written, by the values formatted (a float's
  // shortest digits take a few steps' time) and the text copied, so that a
  // text too long for the budget is never made.
  QUORUM_CHECK(ctx.charge_items(kFormatItems * v.nodes()));
  QUORUM_CHECK(ctx.charge_bytes(v.bytes()));
  std::string text;
  bool within;
  {
    json::TextOut out(text);
    within = write_value(v, out);
  }
  if (!within) return base::err(ctx.error(ErrorCode::kLimit, "Value too large"));
  return Value::string(std::move(text));
}

Result<Value> fn_type(CallContext&, Args args) {
  return Value::string(std::string(type_name(args[0])));
}

struct Row {
  std::string_view name;
  std::string_view signature;
  FunctionImpl impl;
};

constexpr Row kStandardFunctions[] = {
    {"abs", "number", fn_abs},
    {"avg", "array[number]", fn_avg},
    {"ceil", "number", fn_ceil},
    {"contains", "array|string, any", fn_contains},
    {"ends_with", "string, string", fn_ends_with},
    {"floor", "number", fn_floor},
    {"join", "string, array[string]", fn_join},
    {"keys", "object", fn_keys},
    {"length", "string|array|object", fn_length},
    {"map", "expref, array", fn_map},
    {"min", "array[number]|array[string]", fn_min},
    {"max", "array[number]|array[string]", fn_max},
    {"max_by", "array, expref", fn_max_by},
    {"min_by", "array, expref", fn_min_by},
    {"merge", "object...", fn_merge},
    {"not_null", "any...", fn_not_null},
    {"reverse", "string|array", fn_reverse},
    {"sort", "array[number]|array[string]", fn_sort},
    {"sort_by", "array, expref", fn_sort_by},
    {"starts_with", "string, string", fn_starts_with},
    {"sum", "array[number]", fn_sum},
    {"to_array", "any", fn_to_array},
    {"to_number", "any", fn_to_number},
    {"to_string", "any", fn_to_string},
    {"type", "any", fn_type},
    {"values", "object", fn_values},
};

}  // namespace

void register_standard_functions(Runtime& runtime) {
  for (const Row& row : kStandardFunctions)
    runtime.register_function(row.name, row.signature, row.impl);
}

}  // namespace jmespath

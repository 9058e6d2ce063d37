/*
 * Converts JSON values into Starlark values on an evaluation's heap, and Starlark values back into
 * JSON. Both directions recurse with a depth count checked against kMaxValueDepth and a check for
 * native stack room. Before converting out, json_from_starlark measures the tree the conversion
 * would build: quick_size tries a bounded plain walk, and SizeWalk falls back to a memoized walk
 * that also notices a value holding itself. The evaluation entry points set the program's globals,
 * run it and send its result through the same conversion, prefixing each failure with its stage.
 */
#include "lib/starlark/convert.hpp"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "lib/base/native_stack.hpp"
#include "lib/starlark/bigint.hpp"
#include "lib/starlark/limits.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

std::string nesting_text() {
  return "nesting limit exceeded: values nested deeper than " + std::to_string(kMaxValueDepth) +
         " levels";
}

Value to_value(Evaluation& ev, const json::Value& v, int depth) {
  // Both the depth count and the thread's stack room guard this recursion. Failing records the
  // nesting text in the thread, and the error value it returns makes every caller up the chain
  // return at once.
  if (depth > kMaxValueDepth || !ev.thread().stack_room()) return ev.thread().fail(nesting_text());
  switch (v.kind()) {
    case json::Kind::kNull:
      return Value::none();
    case json::Kind::kBool:
      return Value::boolean(v.as_bool());
    case json::Kind::kI64:
      return Value::small_int(v.as_i64());
    case json::Kind::kU64: {
      uint64_t u = v.as_u64();
      // Unsigned values up to INT64_MAX stay ints. Larger ones, such as 2^63, become the nearest
      // double, which is no longer exact past 2^53.
      if (u <= static_cast<uint64_t>(INT64_MAX)) return Value::small_int(static_cast<int64_t>(u));
      return Value::floating(static_cast<double>(u));
    }
    case json::Kind::kF64:
      return Value::floating(v.as_f64());
    case json::Kind::kString:
      return ev.string(v.as_string());
    case json::Kind::kArray: {
      const json::Array& a = v.as_array();
      std::vector<Value> items;
      items.reserve(a.size());
      for (const json::Value& item : a) {
        Value x = to_value(ev, item, depth + 1);
        // An error from any nested item ends the whole conversion; its text is already recorded in
        // the thread.
        if (x.is_error()) return x;
        items.push_back(x);
      }
      return ev.list(items);
    }
    case json::Kind::kObject: {
      const json::Object& o = v.as_object();
      std::vector<std::pair<Value, Value>> entries;
      entries.reserve(o.size());
      for (const json::Member& m : o) {
        // The key string is built before its value is converted, so a heap failure on the key
        // stops the work before the value is walked.
        Value k = ev.string(m.first);
        if (k.is_error()) return k;
        Value x = to_value(ev, m.second, depth + 1);
        if (x.is_error()) return x;
        entries.emplace_back(k, x);
      }
      // ev.dict inserts the pairs in the order given, so the dict follows the object's member
      // order.
      return ev.dict(entries);
    }
  }
  // Reached only for a kind outside the cases above, which gives None.
  return Value::none();
}

base::Result<json::Value, std::string> from_value(Value v, int depth) {
  // No thread is passed here, so the room is checked against the native stack's floor directly.
  if (depth > kMaxValueDepth || !base::NativeStack::has_room(base::NativeStack::floor())) {
    return base::err(nesting_text());
  }
  switch (v.tag()) {
    case Tag::kNone:
      return json::Value();
    case Tag::kBool:
      return json::Value(v.as_bool());
    case Tag::kSmallInt: {
      int64_t i = v.as_small_int();
      // Non-negative ints become unsigned JSON and negative ones signed, so 5 comes back as kU64
      // and -5 as kI64. This mirrors to_value's split at INT64_MAX.
      if (i >= 0) return json::Value(static_cast<uint64_t>(i));
      return json::Value(i);
    }
    case Tag::kBigInt:
    case Tag::kFloat: {
      // Big ints go through int_to_double. A non-finite result, such as an infinite float, breaks
      // out to the unsupported-type error below.
      double d = v.is_float() ? v.as_float() : int_to_double(v);
      if (std::isfinite(d)) return json::Value(d);
      break;
    }
    case Tag::kString:
      return json::Value(std::string(v.str()));
    case Tag::kList: {
      const ListObj* l = v.as_list();
      json::Array out;
      out.reserve(l->size);
      for (uint32_t i = 0; i < l->size; ++i) {
        auto item = from_value(l->items[i], depth + 1);
        if (!item.ok()) return base::err(std::move(item).error());
        out.push_back(std::move(item).value());
      }
      return json::Value(std::move(out));
    }
    case Tag::kDict: {
      const DictObj* d = v.as_dict();
      json::Object out;
      out.reserve(d->count);
      // Walks every used slot and skips removed ones (unbound keys), so the members come out in
      // dict order. count, the number of live entries, only sizes the reservation.
      for (uint32_t i = 0; i < d->used; ++i) {
        const DictEntry& e = d->entries[i];
        if (e.key.is_unbound()) continue;
        // A single non-string key fails the whole dict, even when its other keys are strings.
        if (!e.key.is_string()) return base::err(std::string("expected string key"));
        auto item = from_value(e.value, depth + 1);
        if (!item.ok()) return base::err(std::move(item).error());
        // Keys of a dict are distinct.
        out.push_back(std::string(e.key.str()), std::move(item).value());
      }
      return json::Value(std::move(out));
    }
    default:
      break;
  }
  return base::err("unsupported type: " + std::string(type_name(v)));
}

// The expanded size of values, each list, dict and tuple walked once and its
// size remembered, so that sharing costs nothing to measure.
class SizeWalk {
 public:
  static constexpr uint64_t kValueBytes = 16;
  // The saturated result: past the limit, or part of a cycle.
  static constexpr uint64_t kTooLarge = UINT64_MAX;
  // Set when a container is met again while it is still being measured, which means it holds
  // itself.
  bool found_cycle = false;

  explicit SizeWalk(uint64_t limit) : limit_(limit) {}

  uint64_t size(Value v, int depth) {
    if (v.is_string()) return kValueBytes + v.str().size();
    if (!v.is_list() && !v.is_dict() && !v.is_tuple()) return kValueBytes;
    // Past the nesting limit a container counts as one value, because the conversions refuse such
    // values themselves.
    if (depth > kMaxValueDepth) return kValueBytes;
    // The pointer is entered as kInProgress before descending. Meeting it again while it is still
    // open therefore means a cycle, and meeting it once it is finished returns its remembered
    // size.
    auto [it, fresh] = known_.try_emplace(v.pointer(), kInProgress);
    if (!fresh) {
      if (it->second != kInProgress) return it->second;
      found_cycle = true;
      return kTooLarge;
    }
    uint64_t total = kValueBytes;
    auto add = [&](Value x) {
      if (total == kTooLarge) return;
      uint64_t s = size(x, depth + 1);
      // The total saturates. For example, with limit 100, a total of 16 plus a child of 90 gives
      // 106, which is over 100, so it becomes kTooLarge and the loops stop adding.
      total = s == kTooLarge || total + s > limit_ ? kTooLarge : total + s;
    };
    if (v.is_dict()) {
      const DictObj* dict = v.as_dict();
      for (uint32_t i = 0; i < dict->used && total != kTooLarge; ++i) {
        const DictEntry& e = dict->entries[i];
        if (e.key.is_unbound()) continue;
        add(e.key);
        add(e.value);
      }
    } else {
      uint32_t n;
      const Value* items = sequence_items(v, n);
      for (uint32_t i = 0; i < n && total != kTooLarge; ++i) add(items[i]);
    }
    // Over-limit and cyclic results are stored as kTooLarge too, so later visits to the same
    // container stop at once.
    known_[v.pointer()] = total;
    return total;
  }

 private:
  // Kept apart from kTooLarge so that an open container can be told from one already known to be
  // too large.
  static constexpr uint64_t kInProgress = UINT64_MAX - 1;
  uint64_t limit_;
  std::unordered_map<const void*, uint64_t> known_;
};

// The same measure as a plain tree walk, for the common small result: false
// when it gives up (past `visits` lists, dicts and tuples, at the nesting
// limit, or past `limit`). A walk that ends otherwise met no cycle (one
// would never end) and no shared value measured at another depth, so its
// total is SizeWalk's.
bool quick_size(Value v, int depth, uint64_t limit, uint64_t& total, uint32_t& visits) {
  // Every value adds 16 bytes before its kind is looked at; strings also add their length.
  total += SizeWalk::kValueBytes;
  if (v.is_string()) {
    total += v.str().size();
    return total <= limit;
  }
  if (!v.is_list() && !v.is_dict() && !v.is_tuple()) return total <= limit;
  // Gives up at the nesting limit, and after `visits` containers, so that a heavily shared value
  // cannot make this walk expand without bound. SizeWalk then measures it with memoization
  // instead.
  if (depth >= kMaxValueDepth || visits == 0) return false;
  --visits;
  if (v.is_dict()) {
    const DictObj* dict = v.as_dict();
    for (uint32_t i = 0; i < dict->used; ++i) {
      const DictEntry& e = dict->entries[i];
      if (e.key.is_unbound()) continue;
      if (!quick_size(e.key, depth + 1, limit, total, visits) ||
          !quick_size(e.value, depth + 1, limit, total, visits)) {
        return false;
      }
    }
    return total <= limit;
  }
  uint32_t n;
  const Value* items = sequence_items(v, n);
  for (uint32_t i = 0; i < n; ++i) {
    if (!quick_size(items[i], depth + 1, limit, total, visits)) return false;
  }
  return total <= limit;
}

}  // namespace

Expansion expansion(Value v, uint64_t limit, uint64_t* size) {
  uint64_t total = 0;
  // The plain walk may open at most 4096 lists, dicts and tuples before handing over to SizeWalk.
  uint32_t visits = 4096;
  if (quick_size(v, 0, limit, total, visits)) {
    if (size) *size = total;
    return Expansion::kWithin;
  }
  SizeWalk walk(limit);
  const uint64_t measured = walk.size(v, 0);
  if (measured != SizeWalk::kTooLarge) {
    if (size) *size = measured;
    return Expansion::kWithin;
  }
  // A kTooLarge result is blamed on a cycle whenever one was seen anywhere in the walk, even if
  // the limit was also crossed.
  return walk.found_cycle ? Expansion::kHoldsItself : Expansion::kTooLarge;
}

std::string too_large_to_convert_text() {
  return "value too large to convert: it holds itself or expands beyond " +
         std::to_string(kMaxHeapBytes) + " bytes";
}

Value json_to_starlark(Evaluation& ev, const json::Value& v) { return to_value(ev, v, 0); }

base::Result<json::Value, std::string> json_from_starlark(Value v) {
  // The size is measured before anything is built, so shared or self-holding values are refused
  // before from_value would copy them out.
  switch (expansion(v, kMaxHeapBytes)) {
    case Expansion::kWithin:
      return from_value(v, 0);
    case Expansion::kHoldsItself:
      // A value that holds itself gets the nesting text, because from_value would follow it down
      // to the depth limit.
      return base::err(nesting_text());
    case Expansion::kTooLarge:
      break;
  }
  return base::err(too_large_to_convert_text());
}

base::Result<std::string, std::string> string_from_starlark(Value v) {
  if (!v.is_string()) return base::err(std::string("expected string"));
  return std::string(v.str());
}

base::Result<bool, std::string> bool_from_starlark(Value v) {
  if (!v.is_bool()) return base::err(std::string("expected bool"));
  return v.as_bool();
}

base::Result<uint64_t, std::string> u64_from_starlark(Value v) {
  if (!v.is_int()) return base::err(std::string("expected int"));
  // Only small ints reach the sign check. A big int is refused with its value in the text, even a
  // positive one that would fit in uint64.
  if (v.is_big_int())
    return base::err("Integer value is too big to fit in i64: " + int_to_string(v));
  if (v.as_small_int() < 0) return base::err(std::string("expected non-negative int"));
  return static_cast<uint64_t>(v.as_small_int());
}

base::Result<std::span<const Value>, std::string> list_from_starlark(Value v) {
  if (!v.is_list()) return base::err(std::string("expected list"));
  const ListObj* l = v.as_list();
  return std::span<const Value>(l->items, l->size);
}

base::Result<json::Value, std::string> starlark_eval_json(std::string_view program,
                                                          const json::Value& input) {
  Evaluation ev(program);
  // If the input conversion fails, the thread is left failed. run reports that as an evaluation
  // failure before executing anything.
  return starlark_eval_json_with(ev, json_to_starlark(ev, input));
}

base::Result<json::Value, std::string> starlark_eval_json_with(Evaluation& ev, Value input) {
  ev.set_global("input", input);
  // These names are predeclared as None, so a program may read them without assigning them.
  for (const char* name : {"output", "map", "tasks_min", "tasks_max", "depth", "name", "spec"}) {
    ev.set_global(name, Value::none());
  }
  auto r = ev.run();
  if (!r.ok()) {
    const Failure& f = r.error();
    // Parse failures and evaluation failures keep their already rendered text behind a stage
    // prefix.
    return base::err((f.kind == Failure::Kind::kParse ? "starlark parse error: "
                                                      : "starlark evaluation error: ") +
                     f.text);
  }
  // The program's value goes through the same expansion check as any other result.
  auto j = json_from_starlark(r.value());
  if (!j.ok()) return base::err("starlark conversion error: " + j.error());
  return std::move(j).value();
}

}  // namespace starlark

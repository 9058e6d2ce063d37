// Methods of lists and dicts, and the method lookup of every type.
#include <algorithm>
#include <vector>

#include "lib/starlark/bigint.hpp"
#include "lib/starlark/library.hpp"
#include "lib/starlark/methods.hpp"
#include "lib/starlark/operators.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

// The item is added only after check_mutable_list accepts the list; a false list_append from the
// heap is reported through fail_memory, so growing a list is bounded by the memory limit.
Value l_append(Thread& t, Value self, const Value* s, const Args&) {
  ListObj* l = self.as_list();
  if (!check_mutable_list(t, l)) return Value::error();
  if (!t.heap().list_append(l, s[0])) return t.fail_memory();
  return Value::none();
}

// Only the size drops to zero: the items array and its capacity stay allocated, and later appends
// reuse it.
Value l_clear(Thread& t, Value self, const Value*, const Args&) {
  ListObj* l = self.as_list();
  if (!check_mutable_list(t, l)) return Value::error();
  l->size = 0;
  return Value::none();
}

// Every check and error is left to list_extend; its false result already carries the recorded
// error and only becomes Value::error() here.
Value l_extend(Thread& t, Value self, const Value* s, const Args&) {
  if (!list_extend(t, self.as_list(), s[0])) return Value::error();
  return Value::none();
}

// Searches items [start, end) after clamp_range. The loop stops at the first equal item, leaving i
// one past it, so the index is i - 1. For example, [a, b, c].index(b) compares items[0] and
// items[1], i ends at 2, and the result is 1.
Value l_index(Thread& t, Value self, const Value* s, const Args&) {
  const ListObj* l = self.as_list();
  int64_t from, to;
  if (!clamp_range(t, s[1], s[2], l->size, from, to)) return Value::error();
  int64_t i = from;
  int e = 0;
  while (i < to && e == 0) {
    // equals returns a negative value when the comparison itself failed, 0 for unequal and nonzero
    // for equal.
    e = equals(t, l->items[i++], s[0]);
    if (e < 0) return Value::error();
  }
  // The comparisons are charged after the loop by the number actually made, i - from, which is the
  // whole range when nothing matched.
  if (!charge_compared(t, static_cast<uint64_t>(i - from))) return Value::error();
  if (e) return Value::small_int(i - 1);
  std::string shown;
  if (!write_repr(t, s[0], shown)) return Value::error();
  return t.fail("Value `" + shown + "` not found in list");
}

// A negative index counts from the end, then the index is clamped to [0, n], so an index out of
// range inserts at one end instead of failing. For example, with n = 3, -10 becomes -7 and then 0,
// and 99 becomes 3, which appends.
Value l_insert(Thread& t, Value self, const Value* s, const Args&) {
  ListObj* l = self.as_list();
  if (!check_mutable_list(t, l)) return Value::error();
  int64_t i;
  if (!arg_int64(t, s[0], "index", i)) return Value::error();
  int64_t n = l->size;
  if (i < 0) i += n;
  i = std::clamp<int64_t>(i, 0, n);
  // Reserving may move the items array, so the shift below reads l->items only after this call.
  // copy_backward is used because the destination overlaps the source one slot to the right.
  if (!t.heap().list_reserve(l, size_t{l->size} + 1)) return t.fail_memory();
  std::copy_backward(l->items + i, l->items + n, l->items + n + 1);
  l->items[i] = s[1];
  ++l->size;
  // Moving the tail costs a step per 16 items: inserting at the front of a 32-item list charges 2
  // steps.
  if (!t.step(static_cast<uint64_t>(n - i) / 16)) return Value::error();
  return Value::none();
}

Value l_pop(Thread& t, Value self, const Value* s, const Args&) {
  ListObj* l = self.as_list();
  if (!check_mutable_list(t, l)) return Value::error();
  int64_t n = l->size;
  // Without an index the last item is popped, so the shift below moves nothing.
  int64_t i = n - 1;
  if (given(s[0])) {
    // Unlike indexing, pop takes no index from the end of the list.
    if (s[0].is_int() && int_sign(s[0]) < 0) {
      return t.fail("Index `" + int_to_string(s[0]) + "` is out of bound (length " +
                    std::to_string(n) + ")");
    }
    // Any other index goes to sequence_index, which sets i or records the error; that also covers
    // an index given for an empty list.
    if (!sequence_index(t, s[0], n, i)) return Value::error();
  } else if (n == 0) {
    return t.fail("pop from empty list");
  }
  // Charges one item per slot from i to the end: popping the last item charges 1, popping the
  // first of 10 charges 10.
  if (!t.charge_items(static_cast<uint64_t>(n - i))) return Value::error();
  Value v = l->items[i];
  std::copy(l->items + i + 1, l->items + n, l->items + i);
  --l->size;
  return v;
}

// Charges the whole list up front, then removes only the first equal item by shifting the rest
// left one place.
Value l_remove(Thread& t, Value self, const Value* s, const Args&) {
  ListObj* l = self.as_list();
  if (!check_mutable_list(t, l)) return Value::error();
  // Comparing up to the item and moving the ones after it visit every item once.
  if (!charge_compared(t, l->size)) return Value::error();
  for (uint32_t i = 0; i < l->size; ++i) {
    int e = equals(t, l->items[i], s[0]);
    if (e < 0) return Value::error();
    if (e) {
      std::copy(l->items + i + 1, l->items + l->size, l->items + i);
      --l->size;
      return Value::none();
    }
  }
  std::string shown;
  if (!write_repr(t, s[0], shown)) return Value::error();
  return t.fail("Value `" + shown + "` not found in list");
}

Value d_clear(Thread& t, Value self, const Value*, const Args&) {
  DictObj* d = self.as_dict();
  if (!check_mutable_dict(t, d)) return Value::error();
  dict_clear(d);
  return Value::none();
}

// dict_find returns a pointer to the stored value, or null when the key is absent; ok is false
// only when the lookup recorded an error. A missing key yields the default, or None when none was
// given.
Value d_get(Thread& t, Value self, const Value* s, const Args&) {
  bool ok;
  Value* v = dict_find(t, self.as_dict(), s[0], ok);
  if (!ok) return Value::error();
  if (v != nullptr) return *v;
  return given(s[1]) ? s[1] : Value::none();
}

// what selects the output: 0 keys, 1 values, 2 (key, value) tuples, in the order dict_for_each
// visits. After one tuple allocation fails, ok stays false and the lambda skips the remaining
// entries, and the whole call returns the error.
Value entries(Thread& t, Value self, int what) {
  const DictObj* d = self.as_dict();
  std::vector<Value> out;
  out.reserve(d->count);
  if (!t.step(d->count / 8)) return Value::error();
  bool ok = true;
  dict_for_each(d, [&](const DictEntry& e) {
    if (!ok) return;
    if (what == 0) {
      out.push_back(e.key);
    } else if (what == 1) {
      out.push_back(e.value);
    } else {
      Value pair[2] = {e.key, e.value};
      // t.check yields an error value when the tuple could not be allocated; that value is pushed
      // but never returned, because ok is now false.
      Value tu = t.check(t.heap().tuple(pair));
      ok = !tu.is_error();
      out.push_back(tu);
    }
  });
  if (!ok) return Value::error();
  return t.check(t.heap().list(out));
}

Value d_items(Thread& t, Value self, const Value*, const Args&) { return entries(t, self, 2); }
Value d_keys(Thread& t, Value self, const Value*, const Args&) { return entries(t, self, 0); }
Value d_values(Thread& t, Value self, const Value*, const Args&) { return entries(t, self, 1); }

// The mutability check comes before the lookup, so popping from a dict that may not change fails
// even when the key is absent and a default was given.
Value d_pop(Thread& t, Value self, const Value* s, const Args&) {
  DictObj* d = self.as_dict();
  if (!check_mutable_dict(t, d)) return Value::error();
  bool found;
  Value removed;
  if (!dict_remove(t, d, s[0], found, &removed)) return Value::error();
  if (found) return removed;
  if (given(s[1])) return s[1];
  std::string shown;
  if (!write_repr(t, s[0], shown)) return Value::error();
  return t.fail("Key `" + shown + "` was not found");
}

// The entry at dict_first is copied into the tuple before dict_remove_at, so the result never
// reads the entry slot after removal.
Value d_popitem(Thread& t, Value self, const Value*, const Args&) {
  DictObj* d = self.as_dict();
  if (!check_mutable_dict(t, d)) return Value::error();
  if (d->count == 0) return t.fail("popitem(): dictionary is empty");
  const uint32_t first = dict_first(d);
  Value pair[2] = {d->entries[first].key, d->entries[first].value};
  Value tu = t.check(t.heap().tuple(pair));
  if (tu.is_error() || !dict_remove_at(t, d, first)) return Value::error();
  return tu;
}

// The lookup comes first and the mutability check only when an insert is needed, so setdefault of
// a key that is already present succeeds on a dict that may not change.
Value d_setdefault(Thread& t, Value self, const Value* s, const Args&) {
  DictObj* d = self.as_dict();
  bool ok;
  Value* v = dict_find(t, d, s[0], ok);
  if (!ok) return Value::error();
  if (v != nullptr) return *v;
  if (!check_mutable_dict(t, d)) return Value::error();
  Value def = given(s[1]) ? s[1] : Value::none();
  if (!dict_set(t, d, s[0], def)) return Value::error();
  return def;
}

// dict_update does not check mutability itself, so the check must come first here.
Value d_update(Thread& t, Value self, const Value* s, const Args& args) {
  DictObj* d = self.as_dict();
  if (!check_mutable_dict(t, d) || !dict_update(t, d, s[0], args)) return Value::error();
  return Value::none();
}

constexpr Signature sig0 = positional(0, {}, 0);

// Kept sorted by name: find_method binary-searches this table.
constexpr BuiltinRow kListMethods[] = {
    {"append", l_append, positional(1, {"x"}, 1), ""},
    {"clear", l_clear, sig0, ""},
    {"extend", l_extend, positional(1, {"x"}, 1), ""},
    {"index", l_index, positional(1, {"x", "start", "end"}, 3), ""},
    {"insert", l_insert, positional(2, {"index", "x"}, 2), ""},
    {"pop", l_pop, positional(0, {"index"}, 1), ""},
    {"remove", l_remove, positional(1, {"x"}, 1), ""},
};

// pairs is optional and positional-only, and kwargs lets every named argument through to Args, so
// d.update(a=1) inserts the key "a".
constexpr Signature sig_update = [] {
  Signature s = positional(0, {"pairs"}, 1);
  s.kwargs = true;
  return s;
}();

// Sorted by name for find_method's lower_bound.
constexpr BuiltinRow kDictMethods[] = {
    {"clear", d_clear, sig0, ""},
    {"get", d_get, positional(1, {"key", "default"}, 2), ""},
    {"items", d_items, sig0, ""},
    {"keys", d_keys, sig0, ""},
    {"pop", d_pop, positional(1, {"key", "default"}, 2), ""},
    {"popitem", d_popitem, sig0, ""},
    {"setdefault", d_setdefault, positional(1, {"key", "default"}, 2), ""},
    {"update", d_update, sig_update, ""},
    {"values", d_values, sig0, ""},
};

}  // namespace

// Named arguments are inserted after the pairs, so dict([("a", 1)], a=2) maps "a" to 2.
bool dict_update(Thread& t, DictObj* d, Value pairs, const Args& args) {
  if (given(pairs)) {
    if (pairs.is_dict()) {
      // An entry inserted (hashed, looked up, stored, copied first) takes
      // about three steps' time.
      if (!t.step(3 * uint64_t{pairs.as_dict()->count})) return false;
      // Copied first: the dict may be d itself.
      std::vector<DictEntry> add;
      dict_for_each(pairs.as_dict(), [&](const DictEntry& e) { add.push_back(e); });
      for (const DictEntry& e : add) {
        if (!dict_set(t, d, e.key, e.value)) return false;
      }
    } else {
      // Any other value is collected into items, each of which must be an iterable of exactly two
      // values. For example, [("a", 1), ["b", 2]] inserts a→1 and b→2, while [("a", 1, 2)] fails
      // with "element #0 has length 3, want 2"; element numbers count from 0.
      std::vector<Value> items;
      if (!collect(t, pairs, items)) return false;
      for (size_t i = 0; i < items.size(); ++i) {
        if (!is_iterable(items[i])) {
          t.fail("dictionary update sequence element #" + std::to_string(i) + " is not iterable (" +
                 std::string(type_name(items[i])) + ")");
          return false;
        }
        if (!t.step()) return false;
        // Pairs given as tuples or lists are read in place; a failure of
        // collect() is a limit (steps, memory) and its error stands.
        uint32_t n;
        const Value* kv =
            items[i].is_list() || items[i].is_tuple() ? sequence_items(items[i], n) : nullptr;
        std::vector<Value> collected;
        if (kv == nullptr) {
          if (!collect(t, items[i], collected)) return false;
          kv = collected.data();
          n = static_cast<uint32_t>(collected.size());
        }
        if (n != 2) {
          t.fail("dictionary update sequence element #" + std::to_string(i) + " has length " +
                 std::to_string(n) + ", want 2");
          return false;
        }
        if (!dict_set(t, d, kv[0], kv[1])) return false;
      }
    }
  }
  for (size_t i = 0; i < args.names.size(); ++i) {
    // Each argument name becomes a new heap string key, which counts against the memory limit like
    // any other string.
    Value k = t.check(t.heap().string(args.names[i]));
    if (k.is_error() || !dict_set(t, d, k, args.named[i])) return false;
  }
  return true;
}

std::span<const BuiltinRow> list_methods() { return kListMethods; }
std::span<const BuiltinRow> dict_methods() { return kDictMethods; }

// Only strings, lists and dicts have method tables; every other tag gets an empty span, for which
// find_method returns null.
std::span<const BuiltinRow> methods_of(Tag tag) {
  switch (tag) {
    case Tag::kString:
      return string_methods();
    case Tag::kList:
      return list_methods();
    case Tag::kDict:
      return dict_methods();
    default:
      return {};
  }
}

// Binary search relying on each table being sorted by name; null when the type has no method of
// that name.
const BuiltinRow* find_method(Tag tag, std::string_view name) {
  std::span<const BuiltinRow> rows = methods_of(tag);
  auto it = std::lower_bound(rows.begin(), rows.end(), name,
                             [](const BuiltinRow& r, std::string_view n) { return r.name < n; });
  return it != rows.end() && it->name == name ? &*it : nullptr;
}

}  // namespace starlark

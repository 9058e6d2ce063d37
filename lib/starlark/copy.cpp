/*
 * Deep-copies lists, tuples and dicts onto a thread's heap, and marks lists and dicts frozen. Both
 * recurse through tuples' items and dict values, and leave dict keys and other values as they are.
 * copy_mutable brackets each container with the thread's enter and leave, and copy_container
 * chooses between copying a dict's hash index directly and rebuilding the dict with dict_set.
 */
#include "lib/starlark/copy.hpp"

#include <algorithm>
#include <vector>

#include "lib/starlark/heap.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

Value copy_container(Thread& t, Value v);

Value copy_items(Thread& t, const Value* items, uint32_t size, bool tuple) {
  std::vector<Value> copied;
  copied.reserve(size);
  for (uint32_t i = 0; i < size; ++i) {
    Value item = copy_mutable(t, items[i]);
    if (item.is_error()) return item;
    copied.push_back(item);
  }
  // Tuples are rebuilt as new tuples, since their items may now be fresh lists or dicts.
  return t.check(tuple ? t.heap().tuple(copied) : t.heap().list(copied));
}

}  // namespace

Value copy_mutable(Thread& t, Value v) {
  if (!v.is_list() && !v.is_tuple() && !v.is_dict()) return v;
  // t.enter bounds the recursion depth. leave is paired with it after the copy, whether or not the
  // copy failed.
  if (!t.enter()) return Value::error();
  Value out = copy_container(t, v);
  t.leave();
  return out;
}

namespace {

Value copy_container(Thread& t, Value v) {
  if (v.is_list()) {
    const ListObj* list = v.as_list();
    return copy_items(t, list->items, list->size, false);
  }
  if (v.is_tuple()) {
    const TupleObj* tuple = v.as_tuple();
    return copy_items(t, tuple->items(), tuple->size, true);
  }
  const DictObj* dict = v.as_dict();
  // Presized to the live entry count, so the copied entries fit without growing.
  Value out = t.check(t.heap().empty_dict(dict->count));
  if (out.is_error()) return out;
  DictObj* copy = out.as_dict();
  // used equal to count means no slot was removed, so the entry positions and the index still
  // agree.
  if (dict->used == dict->count) {
    // No removed entries: the entries keep their positions and hashes, so
    // the index is copied as it is. Keys are hashable, hence immutable:
    // shared.
    for (uint32_t i = 0; i < dict->used; ++i) {
      Value value = copy_mutable(t, dict->entries[i].value);
      if (value.is_error()) return value;
      copy->entries[i] = DictEntry{dict->entries[i].key, value, dict->entries[i].hash};
    }
    copy->used = copy->count = dict->count;
    if (dict->index_size > 0) {
      int32_t* index = t.heap().make_array<int32_t>(dict->index_size);
      // An index allocation that fails records a memory failure on the thread.
      if (index == nullptr) return t.fail_memory();
      std::copy(dict->index, dict->index + dict->index_size, index);
      copy->index = index;
      copy->index_size = dict->index_size;
    }
    return out;
  }
  // With removed slots, live entries are inserted afresh through dict_set, which packs them in
  // their original order.
  for (uint32_t i = 0; i < dict->used; ++i) {
    const DictEntry& e = dict->entries[i];
    if (e.key.is_unbound()) continue;
    Value value = copy_mutable(t, e.value);
    if (value.is_error()) return value;
    if (!dict_set(t, copy, e.key, value)) return Value::error();
  }
  return out;
}

}  // namespace

// Lists and dicts are flagged before their items are walked. Tuples carry no flag, so only their
// items are frozen, and dict keys are left alone.
void freeze(Value v) {
  if (v.is_list()) {
    ListObj* list = v.as_list();
    list->frozen = true;
    for (uint32_t i = 0; i < list->size; ++i) freeze(list->items[i]);
  } else if (v.is_tuple()) {
    const TupleObj* tuple = v.as_tuple();
    for (uint32_t i = 0; i < tuple->size; ++i) freeze(tuple->items()[i]);
  } else if (v.is_dict()) {
    DictObj* dict = v.as_dict();
    dict->frozen = true;
    for (uint32_t i = 0; i < dict->used; ++i) freeze(dict->entries[i].value);
  }
}

}  // namespace starlark

// The operations every value supports: truth, hashing, equality, ordering,
// printing, iteration; and the dict table.
//
// Recursive walks (equality, ordering, printing, hashing tuples) stop at
// kMaxValueDepth with the nesting-limit error; printing shows a container
// that contains itself as "[...]" / "{...}". Printing charges steps by the
// text it makes and stops at the heap budget.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "lib/starlark/thread.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

bool truth(Value v);

// False (error recorded) for unhashable values: lists, dicts, ranges and
// tuples holding them.
bool hash_value(Thread& t, Value v, uint32_t& out);

// 1 when equal, 0 when not, -1 on error (nesting limit). Ints and floats
// compare by exact value; NaN equals NaN.
int equals(Thread& t, Value a, Value b);

// Ordering for <, <=, >, >=, sorted, min, max: out < 0, == 0 or > 0. False
// (error recorded) when the operand types have no order; `op` names the
// operator in that error.
bool compare(Thread& t, Value a, Value b, std::string_view op, int& out);

// str() and repr() forms appended to `out`; false on error.
bool write_repr(Thread& t, Value v, std::string& out);
bool write_str(Thread& t, Value v, std::string& out);

// Sequences for built-ins. `collect` appends the items of an iterable
// (list, tuple, dict keys, range, a string's elems) to `out`; false (error recorded) for
// other values, or when the items would not fit in the heap budget.
bool is_iterable(Value v);
bool collect(Thread& t, Value iterable, std::vector<Value>& out);
// Items of a list or tuple without copying. Requires: v is one of them.
const Value* sequence_items(Value v, uint32_t& size);
// Charges a scan that compared `n` items by equals() or compare(), whose
// call and type dispatch cost about half a step per item; one charge per
// scan, after it (a scan is bounded by the heap's items). False (error
// recorded) past the step limit.
inline bool charge_compared(Thread& t, uint64_t n) { return t.charge_items(2 * n); }

// Dict operations. Keys must be hashable (error recorded otherwise).
// dict_find: the value slot or nullptr; `ok` false on error.
Value* dict_find(Thread& t, DictObj* d, Value key, bool& ok);
bool dict_set(Thread& t, DictObj* d, Value key, Value value);
// Removes `key`; `found` tells whether it was there.
bool dict_remove(Thread& t, DictObj* d, Value key, bool& found, Value* removed = nullptr);
// The position of the first live entry. Requires: d->count > 0.
uint32_t dict_first(DictObj* d);
// Removes the live entry at `pos`; false (error recorded) past the step limit.
// Requires: mutation allowed (check_mutable_dict).
bool dict_remove_at(Thread& t, DictObj* d, uint32_t pos);
void dict_clear(DictObj* d);
// Fills the empty `d` with `entries`, whose keys are distinct strings, as
// dict_set inserting them in order would leave it (entries, capacity,
// hashes, index), without a thread: nothing is charged. False when the
// heap's budget is exhausted.
bool dict_fill_distinct(Heap& heap, DictObj* d, std::span<const std::pair<Value, Value>> entries);
// Iterates live entries in insertion order.
template <class F>
void dict_for_each(const DictObj* d, F f) {
  for (uint32_t i = 0; i < d->used; ++i) {
    if (!d->entries[i].key.is_unbound()) f(d->entries[i]);
  }
}
// Refusals of mutation: frozen values and values being iterated.
bool check_mutable_list(Thread& t, const ListObj* l);
bool check_mutable_dict(Thread& t, const DictObj* d);

// The code point of s that starts at byte i, as a string; i moves past it.
Value string_elem(Thread& t, std::string_view s, size_t& i);
// The i-th code point of a string as a string; the string's slice of
// code points [from, to); the byte offset of code point i.
Value string_index(Thread& t, Value s, int64_t i);
std::string_view string_slice(const StringObj* s, int64_t from, int64_t to);

}  // namespace starlark

// Heap: the value arena of one evaluation, with its memory budget.
//
// Every object a program creates (and every value converted for it) is
// placed here and lives until the Heap is destroyed at the end of the
// evaluation. Growing a list or dict moves its items to a new block; the old
// block is not reused, which the budget accounts for.
// Invariants:
//  1. used() <= budget. An allocation that would pass the budget fails: the
//     constructor returns Value::error() (or nullptr) and exhausted() becomes
//     true for good; the evaluator reports the memory limit.
//  2. Strings made here are valid UTF-8 when their input is.
#pragma once

#include <gmp.h>

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

#include "lib/starlark/arena.hpp"
#include "lib/starlark/limits.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

class Heap {
 public:
  explicit Heap(size_t budget = kMaxHeapBytes) : arena_(budget) {}
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  bool exhausted() const { return exhausted_; }
  size_t used() const { return arena_.used(); }
  // Whether `bytes` more fit in the budget; refusing big requests up front
  // keeps an operation from computing what it could not store.
  bool fits(size_t bytes) const { return arena_.can_allocate(bytes); }

  // Raw allocation; nullptr (and exhausted()) past the budget.
  void* allocate(size_t bytes, size_t align = alignof(std::max_align_t));
  template <class T>
  T* make_array(size_t n) {
    if (n > (SIZE_MAX / 4) / sizeof(T)) return fail_null<T>();
    return static_cast<T*>(allocate(sizeof(T) * n, alignof(T)));
  }

  // Strings. `length` is the number of code points when known.
  Value string(std::string_view s);
  Value string(std::string_view s, uint32_t length);
  // A string of `bytes` bytes to be filled in by the caller, who then sets
  // its length. nullptr past the budget.
  StringObj* new_string(size_t bytes);

  Value list(std::span<const Value> items);
  // The items of an empty list, laid out as list() lays them out. False
  // when the budget is exhausted.
  bool list_assign(ListObj* list, std::span<const Value> items);
  Value empty_list(size_t reserve = 0);
  Value tuple(std::span<const Value> items);
  // A tuple of n items to be filled in by the caller (all None at first).
  TupleObj* new_tuple(size_t n);
  Value empty_dict(size_t reserve = 0);

  // Ints: `integer` gives a small int when the value fits 64 bits.
  Value integer(int64_t i) { return Value::small_int(i); }
  Value integer(mpz_srcptr z);
  Value floating(double d) { return Value::floating(d); }

  // Lists grow by doubling. False when the budget is exhausted.
  bool list_reserve(ListObj* list, size_t total);
  bool list_append(ListObj* list, Value v) {
    if (list->size == list->capacity && !list_reserve(list, size_t{list->size} + 1)) {
      return false;
    }
    list->items[list->size++] = v;
    return true;
  }

 private:
  template <class T>
  T* fail_null() {
    exhausted_ = true;
    return nullptr;
  }

  Arena arena_;
  bool exhausted_ = false;
};

}  // namespace starlark

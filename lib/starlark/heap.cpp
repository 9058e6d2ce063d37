/*
 * Allocates the interpreter's strings, lists, tuples, dicts and big integers from one arena. A
 * failure in allocate() sets a sticky exhausted_ flag that makes later allocate() calls fail
 * without trying the arena; size checks set the same flag. Constructors report failure as null or
 * Value::error(), and lists and dicts grow by getting a new item array.
 */
#include "lib/starlark/heap.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "lib/base/utf8.hpp"

namespace starlark {

void* Heap::allocate(size_t bytes, size_t align) {
  if (exhausted_) return nullptr;
  void* p = arena_.allocate(bytes, align);
  if (p == nullptr) exhausted_ = true;
  return p;
}

StringObj* Heap::new_string(size_t bytes) {
  // Rejects sizes whose byte count would not fit the uint32_t size field with room to spare.
  if (bytes > std::numeric_limits<uint32_t>::max() - 64) {
    exhausted_ = true;
    return nullptr;
  }
  void* p = allocate(sizeof(StringObj) + bytes, alignof(StringObj));
  if (p == nullptr) return nullptr;
  StringObj* s = static_cast<StringObj*>(p);
  s->size = static_cast<uint32_t>(bytes);
  // length starts as the byte count; string(text, length) below overwrites it with the caller's
  // character count.
  s->length = static_cast<uint32_t>(bytes);
  s->hash = 0;
  s->hashed = false;
  return s;
}

Value Heap::string(std::string_view text) {
  // Stores base::utf8::count(text) as the length, alongside the byte size.
  return string(text, static_cast<uint32_t>(base::utf8::count(text)));
}

Value Heap::string(std::string_view text, uint32_t length) {
  StringObj* s = new_string(text.size());
  if (s == nullptr) return Value::error();
  if (!text.empty()) std::memcpy(s->data(), text.data(), text.size());
  s->length = length;
  return Value::object(Tag::kString, s);
}

Value Heap::empty_list(size_t reserve) {
  ListObj* l = static_cast<ListObj*>(allocate(sizeof(ListObj), alignof(ListObj)));
  if (l == nullptr) return Value::error();
  *l = ListObj{nullptr, 0, 0, 0, false, Hosted::kNo};
  if (reserve > 0 && !list_reserve(l, reserve)) return Value::error();
  return Value::object(Tag::kList, l);
}

Value Heap::list(std::span<const Value> items) {
  Value v = empty_list();
  if (v.is_error() || !list_assign(v.as_list(), items)) return Value::error();
  return v;
}

bool Heap::list_assign(ListObj* list, std::span<const Value> items) {
  if (!items.empty() && !list_reserve(list, items.size())) return false;
  std::copy(items.begin(), items.end(), list->items);
  list->size = static_cast<uint32_t>(items.size());
  return true;
}

bool Heap::list_reserve(ListObj* list, size_t total) {
  if (total <= list->capacity) return true;
  if (total > std::numeric_limits<uint32_t>::max() / 2) {
    exhausted_ = true;
    return false;
  }
  // Grows to the largest of the request, double the capacity and 4: capacity 4 asked for 5 gets 8,
  // and capacity 0 asked for 1 gets 4.
  size_t cap = std::max<size_t>({total, size_t{list->capacity} * 2, 4});
  Value* items = make_array<Value>(cap);
  if (items == nullptr) {
    // Doubling may pass the budget where the exact size would not.
    exhausted_ = false;
    cap = total;
    items = make_array<Value>(cap);
    if (items == nullptr) return false;
  }
  // Existing items are copied into the new array, and the old array is no longer referenced.
  if (list->size > 0) std::copy(list->items, list->items + list->size, items);
  list->items = items;
  list->capacity = static_cast<uint32_t>(cap);
  return true;
}

TupleObj* Heap::new_tuple(size_t n) {
  if (n > std::numeric_limits<uint32_t>::max() / 2) {
    exhausted_ = true;
    return nullptr;
  }
  void* p = allocate(sizeof(TupleObj) + n * sizeof(Value), alignof(Value));
  if (p == nullptr) return nullptr;
  TupleObj* t = static_cast<TupleObj*>(p);
  t->size = static_cast<uint32_t>(n);
  // Slots are constructed as default Values, so a tuple from new_tuple is valid before the caller
  // fills it.
  for (size_t i = 0; i < n; ++i) new (&t->items()[i]) Value();
  return t;
}

Value Heap::tuple(std::span<const Value> items) {
  TupleObj* t = new_tuple(items.size());
  if (t == nullptr) return Value::error();
  std::copy(items.begin(), items.end(), t->items());
  return Value::object(Tag::kTuple, t);
}

Value Heap::empty_dict(size_t reserve) {
  DictObj* d = static_cast<DictObj*>(allocate(sizeof(DictObj), alignof(DictObj)));
  if (d == nullptr) return Value::error();
  *d = DictObj{nullptr, nullptr, 0, 0, 0, 0, 0, false, Hosted::kNo};
  if (reserve > 0) {
    if (reserve > std::numeric_limits<uint32_t>::max() / 4) {
      exhausted_ = true;
      return Value::error();
    }
    d->entries = make_array<DictEntry>(reserve);
    if (d->entries == nullptr) return Value::error();
    d->capacity = static_cast<uint32_t>(reserve);
  }
  return Value::object(Tag::kDict, d);
}

Value Heap::integer(mpz_srcptr z) {
  // Values that fit a signed long become small ints and take no heap.
  if (mpz_fits_slong_p(z)) return Value::small_int(mpz_get_si(z));
  size_t n = mpz_size(z);
  void* p = allocate(sizeof(BigIntObj) + n * sizeof(mp_limb_t), alignof(mp_limb_t));
  if (p == nullptr) return Value::error();
  BigIntObj* b = static_cast<BigIntObj*>(p);
  // The sign lives in size: a negative value of two limbs stores size -2, while the limbs hold the
  // magnitude.
  b->size = mpz_sgn(z) < 0 ? -static_cast<int32_t>(n) : static_cast<int32_t>(n);
  std::memcpy(b->limbs(), mpz_limbs_read(z), n * sizeof(mp_limb_t));
  return Value::object(Tag::kBigInt, b);
}

}  // namespace starlark

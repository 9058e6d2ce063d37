#include "python_module/static_names.hpp"

#include <cstdint>
#include <memory>

namespace pymod {

namespace {

// Names from static tables: a few hundred at most, each found by where it
// is stored (one text stored in two places is made twice). Writing a record
// looks up every field name it writes, so the table is open-addressed by
// the text's address and kept at most half full: a lookup is mostly one
// slot and two compares.
//
// Guarded by the interpreter lock; never destroyed, like the str objects it
// holds. Static storage, so that the lookup needs no initialisation check.
struct Name {
  const char* data;
  size_t size;
  PyObject* str;  // null: an empty slot
};

constexpr size_t kFirstSlots = 1024;
Name first_slots[kFirstSlots];
Name* slots = first_slots;
size_t mask = kFirstSlots - 1;
size_t used = 0;

size_t home(const char* data) {
  const auto at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
  return static_cast<size_t>((at * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

void place(const Name& n) {
  size_t i = home(n.data);
  while (slots[i].str) i = (i + 1) & mask;
  slots[i] = n;
}

// Doubles the table; the old one is dropped unless it is the first.
void grow() {
  const size_t old_size = mask + 1;
  auto bigger = std::make_unique<Name[]>(old_size * 2);
  Name* old = slots;
  slots = bigger.release();
  mask = old_size * 2 - 1;
  for (size_t i = 0; i < old_size; ++i) {
    if (old[i].str) place(old[i]);
  }
  if (old != first_slots) delete[] old;
}

[[gnu::noinline]] PyObject* make(std::string_view name) {
  if ((used + 1) * 2 > mask + 1) grow();
  PyObject* str = PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
  if (!str) return nullptr;
  PyUnicode_InternInPlace(&str);
  place(Name{name.data(), name.size(), str});
  ++used;
  return str;
}

}  // namespace

PyObject* static_name(std::string_view name) {
  for (size_t i = home(name.data());; i = (i + 1) & mask) {
    const Name& slot = slots[i];
    if (!slot.str) return make(name);
    if (slot.data == name.data() && slot.size == name.size()) return slot.str;
  }
}

}  // namespace pymod

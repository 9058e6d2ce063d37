#include "python_module/py_key_cache.hpp"

#include <cstdint>
#include <cstring>

#include "python_module/py_ref.hpp"

namespace pymod {

namespace {

constexpr int kSlotBits = 10;

struct Slot {
  PyRef str;
  size_t size = 0;
  char text[kMaxKeyBytes];
};

// Never destroyed: the references it holds would otherwise be dropped after
// the interpreter has gone.
Slot* table() {
  static Slot* const slots = new Slot[size_t{1} << kSlotBits];
  return slots;
}

uint64_t load(const char* p, size_t n) {
  uint64_t v = 0;
  std::memcpy(&v, p, n);
  return v;
}

// Mixes the length with the first and last (up to) eight bytes: enough to
// tell apart the keys of the records, cheap enough to beat a decode.
size_t slot_of(std::string_view key) {
  const size_t n = key.size();
  const size_t part = n < 8 ? n : 8;
  const uint64_t head = load(key.data(), part);
  const uint64_t tail = load(key.data() + n - part, part);
  uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ n;
  h *= 0x165667B19E3779F9ull;
  return static_cast<size_t>(h >> (64 - kSlotBits));
}

PyObject* decode(std::string_view key) {
  return PyUnicode_DecodeUTF8(key.data(), static_cast<Py_ssize_t>(key.size()), "strict");
}

}  // namespace

PyObject* cached_key(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes) return decode(key);
  Slot& slot = table()[slot_of(key)];
  if (slot.str && slot.size == key.size() && std::memcmp(slot.text, key.data(), key.size()) == 0) {
    return Py_NewRef(slot.str.get());
  }
  PyObject* str = decode(key);
  if (!str) return nullptr;
  PyUnicode_InternInPlace(&str);
  slot.str = PyRef::borrow(str);
  slot.size = key.size();
  std::memcpy(slot.text, key.data(), key.size());
  return str;
}

}  // namespace pymod

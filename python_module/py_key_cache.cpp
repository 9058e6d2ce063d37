#include "python_module/py_key_cache.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "lib/base/unaligned.hpp"
#include "python_module/py_ref.hpp"

namespace pymod {

namespace {

// Keys are few (field names of free JSON maps); texts of values are many.
constexpr int kKeySlotBits = 10;
constexpr int kTextSlotBits = 12;

struct Slot {
  PyRef str;
  size_t size = 0;
  char text[kMaxKeyBytes];
};

// Never destroyed: the references they hold would otherwise be dropped
// after the interpreter has gone.
Slot* key_table() {
  static Slot* const slots = new Slot[size_t{1} << kKeySlotBits];
  return slots;
}
Slot* text_table() {
  static Slot* const slots = new Slot[size_t{1} << kTextSlotBits];
  return slots;
}

uint32_t load4(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The first and last (up to) eight bytes, as two words; with the length
// they tell the keys of the records apart, and cost no call.
// Requires: 1 <= key.size() <= kMaxKeyBytes.
std::pair<uint64_t, uint64_t> ends(std::string_view key) {
  const char* p = key.data();
  const size_t n = key.size();
  if (n >= 8) return {base::load8(p), base::load8(p + n - 8)};
  if (n >= 4) return {load4(p), load4(p + n - 4)};
  const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(p[i])); };
  return {byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16, 0};
}

// The slot of `key` in a table of 2^bits slots.
size_t slot_of(std::string_view key, int bits) {
  const auto [head, tail] = ends(key);
  uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ key.size();
  h *= 0x165667B19E3779F9ull;
  return static_cast<size_t>(h >> (64 - bits));
}

// Requires: both hold n bytes, 1 <= n <= kMaxKeyBytes.
bool same_bytes(const char* a, const char* b, size_t n) {
  if (n < 8) return std::equal(a, a + n, b);
  for (size_t i = 0; i + 8 < n; i += 8) {
    if (base::load8(a + i) != base::load8(b + i)) return false;
  }
  return base::load8(a + n - 8) == base::load8(b + n - 8);
}

PyObject* decode(std::string_view key) {
  return PyUnicode_DecodeUTF8(key.data(), static_cast<Py_ssize_t>(key.size()), "strict");
}

// The str of `text` from `table`, made on a miss.
PyObject* cached(Slot* table, int bits, std::string_view text) {
  if (text.empty() || text.size() > kMaxKeyBytes) return decode(text);
  Slot& slot = table[slot_of(text, bits)];
  if (slot.str && slot.size == text.size() && same_bytes(slot.text, text.data(), text.size())) {
    return Py_NewRef(slot.str.get());
  }
  PyObject* str = decode(text);
  if (!str) return nullptr;
  slot.str = PyRef::borrow(str);
  slot.size = text.size();
  std::memcpy(slot.text, text.data(), text.size());
  return str;
}

// Longer texts: a result often repeats one (a description, an item's text
// copied into many tasks), and decoding it is dearer than comparing it. The
// table is smaller and its slot is chosen by the middle of the text as well.
constexpr int kLongSlotBits = 8;

struct LongSlot {
  PyRef str;
  std::string text;
};

LongSlot* long_text_table() {
  static LongSlot* const slots = new LongSlot[size_t{1} << kLongSlotBits];
  return slots;
}

// Requires: kMaxKeyBytes < text.size() <= kMaxLongTextBytes.
PyObject* cached_long(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  uint64_t h = (base::load8(p) * 0x9E3779B97F4A7C15ull) ^
               (base::load8(p + n / 2) * 0xC2B2AE3D27D4EB4Full) ^
               (base::load8(p + n - 8) * 0x165667B19E3779F9ull) ^ n;
  h *= 0x27D4EB2F165667C5ull;
  LongSlot& slot = long_text_table()[h >> (64 - kLongSlotBits)];
  if (slot.str && slot.text == text) return Py_NewRef(slot.str.get());
  PyObject* str = decode(text);
  if (!str) return nullptr;
  slot.str = PyRef::borrow(str);
  slot.text.assign(text);
  return str;
}

}  // namespace

PyObject* cached_key(std::string_view key) { return cached(key_table(), kKeySlotBits, key); }

PyObject* cached_text(std::string_view text) {
  if (text.size() > kMaxKeyBytes && text.size() <= kMaxLongTextBytes) return cached_long(text);
  return cached(text_table(), kTextSlotBits, text);
}

}  // namespace pymod

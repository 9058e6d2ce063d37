// KeyMemo: the texts of the dict keys one merge has met, by key object.
//
// An accumulation holds thousands of dicts but only a few dozen distinct
// key objects: the dicts a merge writes share the field names' str objects,
// and so do copies made by pickle or by comprehensions over them. The first
// time a key object is met its text is found as usual (a field name's text
// by its str, others encoded by the interpreter); the memo keeps it, so that
// every later meeting is one probe by address.
//
// One table serves the process, lent to one memo at a time: a merge entered
// while another holds it (from user code the outer read runs, or another
// thread while that code runs) reads without a memo. The table is empty
// whenever it is not lent, so lending it costs nothing, and a memo empties
// only the slots it filled.
//
// Bounds: at most kMaxEntries keys are kept; later ones are decoded as
// without the memo. The table is open-addressed by the key's address and
// stays at most three quarters full.
//
// Invariants:
//  1. Every occupied slot's key is held by a strong reference the memo owns,
//     so no other object can take its address while the memo lives.
//  2. A slot's text is the UTF-8 of its key: borrowed from the key (alive by
//     1) or from a static field name's text.
//
// Requires: the interpreter lock is held; keys noted are str objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "python_module/python.hpp"

namespace pymod {

class KeyMemo {
 public:
  static constexpr size_t kSlots = 512;
  static constexpr size_t kMaxEntries = kSlots * 3 / 4;

  struct Slot {
    PyObject* key;  // a strong reference, owned by the memo holding the table
    const char* data;
    size_t size;
  };

  KeyMemo();
  ~KeyMemo();
  KeyMemo(const KeyMemo&) = delete;
  KeyMemo& operator=(const KeyMemo&) = delete;

  // The text noted for `key`, if any.
  bool find(PyObject* key, std::string_view& text) const {
    if (!slots_) return false;
    for (size_t i = home(key);; i = (i + 1) & (kSlots - 1)) {
      const Slot& slot = slots_[i];
      if (slot.key == key) {
        text = std::string_view(slot.data, slot.size);
        return true;
      }
      if (!slot.key) return false;
    }
  }

  // Keeps `text` as the text of `key` (a str not noted yet), unless the memo
  // is full or has no table. Requires: `text` is the key's UTF-8, borrowed
  // from it or from a static name.
  void note(PyObject* key, std::string_view text);

 private:
  static size_t home(const void* key) {
    const auto at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    return static_cast<size_t>((at * 0x9E3779B97F4A7C15ull) >> 40) & (kSlots - 1);
  }

  Slot* slots_;                   // the process's table while this memo holds it; else null
  uint16_t filled_[kMaxEntries];  // the slots this memo filled, in order
  size_t used_ = 0;
};

}  // namespace pymod

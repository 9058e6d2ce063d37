#include "python_module/key_memo.hpp"

#include "python_module/py_ref.hpp"

namespace pymod {

namespace {

// The table lent to one memo at a time; guarded by the interpreter lock.
// Static storage: empty (zero) from the start, and emptied again by every
// memo that held it.
KeyMemo::Slot table[KeyMemo::kSlots];
bool lent = false;

}  // namespace

KeyMemo::KeyMemo() : slots_(lent ? nullptr : table) { lent = lent || slots_; }

KeyMemo::~KeyMemo() {
  if (!slots_) return;
  for (size_t i = 0; i < used_; ++i) {
    Slot& slot = slots_[filled_[i]];
    // Dropped last: the key's deallocation may run no code of ours, but the
    // slot is empty before it.
    const PyRef key = PyRef::steal(slot.key);
    slot = Slot{};
  }
  lent = false;
}

void KeyMemo::note(PyObject* key, std::string_view text) {
  if (!slots_ || used_ == kMaxEntries) return;
  size_t i = home(key);
  while (slots_[i].key) i = (i + 1) & (kSlots - 1);
  slots_[i] = Slot{Py_NewRef(key), text.data(), text.size()};
  filled_[used_++] = static_cast<uint16_t>(i);
}

}  // namespace pymod

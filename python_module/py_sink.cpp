#include "python_module/py_sink.hpp"

#include <cstring>

namespace pymod {

PyRef PyTree::key(std::string_view k) {
  if (k.size() > kMaxKeptKey || ++keys_written_ <= kKeysBeforeKeeping) return string(k);
  if (!kept_) kept_ = std::make_unique<std::array<KeptKey, kKeptKeys>>();
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : k) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  KeptKey& slot = (*kept_)[h & (kKeptKeys - 1)];
  if (slot.key && slot.size == k.size() && std::memcmp(slot.text, k.data(), k.size()) == 0) {
    return PyRef::borrow(slot.key.get());
  }
  PyRef made = string(k);
  if (made) {
    slot.key = PyRef::borrow(made.get());
    slot.size = static_cast<uint8_t>(k.size());
    std::memcpy(slot.text, k.data(), k.size());
  }
  return made;
}

PyObject* PySink::finish() {
  PyRef result = take();
  if (tree().failed() || !result) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "could not write the result");
    return nullptr;
  }
  return result.release();
}

}  // namespace pymod

#include "python_module/static_names.hpp"

#include <unordered_map>

namespace pymod {

PyObject* static_name(std::string_view name) {
  // Names from static tables: a few hundred at most. Guarded by the
  // interpreter lock; never destroyed, like the str objects it holds.
  static auto* names = new std::unordered_map<std::string_view, PyObject*>();
  if (auto it = names->find(name); it != names->end()) return it->second;
  PyObject* key = PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
  if (!key) return nullptr;
  PyUnicode_InternInPlace(&key);
  names->emplace(name, key);
  return key;
}

}  // namespace pymod

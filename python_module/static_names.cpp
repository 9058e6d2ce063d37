#include "python_module/static_names.hpp"

#include <unordered_map>

namespace pymod {

PyObject* static_name(std::string_view name) {
  // Names from static tables: a few hundred at most, each found by where
  // it is stored (one text stored in two places is made twice). Guarded by
  // the interpreter lock; never destroyed, like the str objects it holds.
  struct Made {
    size_t size;
    PyObject* str;
  };
  static auto* made = new std::unordered_multimap<const char*, Made>();
  auto [first, last] = made->equal_range(name.data());
  for (auto it = first; it != last; ++it) {
    if (it->second.size == name.size()) return it->second.str;
  }
  PyObject* str = PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
  if (!str) return nullptr;
  PyUnicode_InternInPlace(&str);
  made->emplace(name.data(), Made{name.size(), str});
  return str;
}

}  // namespace pymod

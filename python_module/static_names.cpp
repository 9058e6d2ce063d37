#include "python_module/static_names.hpp"

#include <cstdint>
#include <unordered_map>

namespace pymod {

namespace {

// Every name made, found by where the text is stored (one text stored in
// two places is made twice): a few hundred at most.
struct Made {
  size_t size;
  PyObject* str;
};

PyObject* make(std::string_view name) {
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

}  // namespace

PyObject* static_name(std::string_view name) {
  // Writing a record asks for each of its field names every time: a small
  // direct-mapped table in front of the full one answers those with one
  // comparison. Its entries borrow from the full table, which never lets go.
  struct Recent {
    const char* data = nullptr;
    size_t size = 0;
    PyObject* str = nullptr;
  };
  constexpr int kBits = 8;
  static Recent* const recent = new Recent[size_t{1} << kBits];
  const auto address = reinterpret_cast<uintptr_t>(name.data());
  const uint64_t h = (static_cast<uint64_t>(address) ^ name.size()) * 0x9E3779B97F4A7C15ull;
  Recent& slot = recent[h >> (64 - kBits)];
  if (slot.data == name.data() && slot.size == name.size() && slot.str) return slot.str;
  PyObject* str = make(name);
  if (str) slot = Recent{name.data(), name.size(), str};
  return str;
}

}  // namespace pymod

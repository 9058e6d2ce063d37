// The str objects of names that come from static tables (record field
// names, union tags), made once and kept for the process, so that a dict
// can be looked up by such a name without making a str each time.
//
// Requires: the interpreter lock is held; `name` views static storage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "python_module/python.hpp"

namespace pymod {

namespace static_names_detail {
// A name and its str; a null str marks an empty slot.
struct Name {
  const char* data;
  size_t size;
  PyObject* str;
};
inline constexpr size_t kFirstSlots = 1024;
// The names by where their text is stored (`by_address`) and by their str
// object (`by_str`), both open-addressed and at most half full; `mask` is
// the tables' size less one.
extern Name* by_address;
extern Name* by_str;
extern size_t mask;

inline size_t home(const void* at_address) {
  const auto at = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at_address));
  return static_cast<size_t>((at * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

// Makes and places the str of a name not yet in the tables.
PyObject* make(std::string_view name);
}  // namespace static_names_detail

// The str that static_name() made for `name` before, or nullptr if it has
// made none yet. Makes nothing and sets no exception.
inline PyObject* known_static_name(std::string_view name) {
  using static_names_detail::by_address;
  using static_names_detail::mask;
  for (size_t i = static_names_detail::home(name.data());; i = (i + 1) & mask) {
    const static_names_detail::Name& slot = by_address[i];
    if (!slot.str) return nullptr;
    if (slot.data == name.data() && slot.size == name.size()) return slot.str;
  }
}

// A borrowed, interned str equal to `name`; nullptr with an exception set
// when it cannot be made. Inline: every key a record writes asks it.
inline PyObject* static_name(std::string_view name) {
  PyObject* known = known_static_name(name);
  return known ? known : static_names_detail::make(name);
}

// The text of a name static_name() has made a str for, equal to `text`, as
// its table stores it (so that a text read from elsewhere can be compared to
// field names by pointer); `text` itself when there is none.
std::string_view static_name_storage(std::string_view text);

// Whether `str` is the very object static_name() gave for some name, and
// then its text in `text`. Asks the interpreter nothing and makes nothing:
// a str subclass or another str of the same text answers false.
// Inline: every dict key read asks it.
inline bool static_name_text(PyObject* str, std::string_view& text) {
  using static_names_detail::by_str;
  using static_names_detail::mask;
  for (size_t i = static_names_detail::home(str);; i = (i + 1) & mask) {
    const static_names_detail::Name& slot = by_str[i];
    if (!slot.str) return false;
    if (slot.str == str) {
      text = std::string_view(slot.data, slot.size);
      return true;
    }
  }
}

}  // namespace pymod

#include "python_module/static_names.hpp"

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace pymod {

using static_names_detail::by_address;
using static_names_detail::by_str;
using static_names_detail::home;
using static_names_detail::mask;
using static_names_detail::Name;

namespace {

// Names from static tables: a few hundred at most, each found by where it
// is stored (one text stored in two places is made twice). Writing a record
// looks up every field name it writes, so the table is open-addressed by
// the text's address and kept at most half full: a lookup is mostly one
// slot and two compares.
//
// Guarded by the interpreter lock; never destroyed, like the str objects it
// holds. Static storage, so that the lookup needs no initialisation check.
using static_names_detail::kFirstSlots;
Name first_slots[kFirstSlots];
// The same names found by their str object, each object once, so that a
// dict key that is one of them gives its text without asking the
// interpreter to encode it. As large as `by_address`, so at most half full too.
Name first_by_str[kFirstSlots];
size_t used = 0;

// The names by their text, the first stored place of each text. Never
// destroyed, like the tables above.
std::unordered_map<std::string_view, const char*>& by_text() {
  static auto* const names = new std::unordered_map<std::string_view, const char*>();
  return *names;
}

}  // namespace

Name* static_names_detail::by_address = first_slots;
Name* static_names_detail::by_str = first_by_str;
size_t static_names_detail::mask = kFirstSlots - 1;

namespace {

void place(const Name& n) {
  size_t i = home(n.data);
  while (by_address[i].str) i = (i + 1) & mask;
  by_address[i] = n;
}

// Places `n` by its object unless that object is there already (one text
// stored in two places gives the same interned str).
void place_by_str(const Name& n) {
  size_t i = home(n.str);
  for (; by_str[i].str; i = (i + 1) & mask) {
    if (by_str[i].str == n.str) return;
  }
  by_str[i] = n;
}

// Doubles both tables; the old ones are dropped unless they are the first.
void grow() {
  const size_t old_size = mask + 1;
  auto bigger = std::make_unique<Name[]>(old_size * 2);
  auto bigger_by_str = std::make_unique<Name[]>(old_size * 2);
  Name* old = by_address;
  Name* old_by_str = by_str;
  by_address = bigger.release();
  by_str = bigger_by_str.release();
  mask = old_size * 2 - 1;
  for (size_t i = 0; i < old_size; ++i) {
    if (old[i].str) place(old[i]);
    if (old_by_str[i].str) place_by_str(old_by_str[i]);
  }
  if (old != first_slots) delete[] old;
  if (old_by_str != first_by_str) delete[] old_by_str;
}

}  // namespace

PyObject* static_names_detail::make(std::string_view name) {
  if ((used + 1) * 2 > mask + 1) grow();
  PyObject* str = PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
  if (!str) return nullptr;
  PyUnicode_InternInPlace(&str);
  place(Name{name.data(), name.size(), str});
  place_by_str(Name{name.data(), name.size(), str});
  by_text().try_emplace(name, name.data());
  ++used;
  return str;
}

std::string_view static_name_storage(std::string_view text) {
  const auto found = by_text().find(text);
  return found == by_text().end() ? text : std::string_view(found->second, text.size());
}

}  // namespace pymod

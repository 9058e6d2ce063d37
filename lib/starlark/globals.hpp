// Globals: the predeclared names every program sees, immutable once built.
//
// A GlobalsBuilder collects {name, value} pairs (defining a name again
// replaces its value in place) and builds an immutable Globals. The shared
// globals of the system are built once per process, on first use, under a
// one-time initialisation (a function-local static); they hold the standard
// library and the four native functions of register_custom_functions, and
// are never changed or destroyed afterwards. Their values are static rows
// and immediates only, so they need no heap.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/starlark/library.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

class Globals {
 public:
  Globals() = default;
  // Moves keep the entries in place (the index views their names).
  Globals(Globals&&) = default;
  Globals& operator=(Globals&&) = default;
  Globals(const Globals&) = delete;
  Globals& operator=(const Globals&) = delete;

  // Slot of `name`, or -1.
  int find(std::string_view name) const;
  Value get(uint32_t slot) const { return entries_[slot].second; }
  std::string_view name(uint32_t slot) const { return entries_[slot].first; }
  size_t size() const { return entries_.size(); }
  std::string_view doc() const { return doc_; }

 private:
  friend class GlobalsBuilder;
  std::vector<std::pair<std::string, Value>> entries_;
  std::unordered_map<std::string_view, uint32_t> index_;
  std::string doc_;
};

class GlobalsBuilder {
 public:
  // The standard library: None, True, False and the standard functions.
  static GlobalsBuilder standard();

  // Defines `name`; an existing name keeps its place and gets the new value.
  void set(std::string_view name, Value value);
  void set_function(const BuiltinRow& row) { set(row.name, Value::object(Tag::kBuiltin, &row)); }
  void set_doc(std::string_view doc) { doc_ = std::string(doc); }

  Globals build() &&;

 private:
  std::vector<std::pair<std::string, Value>> entries_;
  std::string doc_;
};

// Adds the documentation text and the native functions "sum", "abs",
// "float" and "round" (each taking one positional number or list and
// reading numbers as floats) to `builder`.
void register_custom_functions(GlobalsBuilder& builder);

// The shared globals, built on first call. Thread-safe initialisation.
const Globals& shared_globals();
// Whether shared_globals() has been built in this process.
bool shared_globals_built();

}  // namespace starlark

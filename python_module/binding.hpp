// Argument binding for the fast calling convention with keywords.
//
// Every parameter may be given by position or by name; there are no
// positional-only or keyword-only parameters. The binder produces every
// too-many, unexpected, duplicate and missing-argument TypeError.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "python_module/python.hpp"

namespace pymod {

inline constexpr size_t kMaxParams = 2;

struct Signature {
  std::string_view name;  // the function's name
  std::array<std::string_view, kMaxParams> params;
  size_t param_count;
  size_t required;  // the first `required` parameters must be given
  // One bit per parameter (bit i for params[i]): None given for it counts
  // as not given, so the body sees nullptr.
  uint8_t none_means_absent = 0;

  bool none_is_absent(size_t param) const { return (none_means_absent >> param) & 1; }
};

// The none_means_absent bit of parameter `param`.
constexpr uint8_t none_absent(size_t param) { return static_cast<uint8_t>(1u << param); }

// Fills `slots` (borrowed references, nullptr when not given) from the call's
// arguments. Returns false with a TypeError set.
bool bind(const Signature& sig, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
          std::array<PyObject*, kMaxParams>& slots);

}  // namespace pymod

// The fifty Python-visible functions: signature, docstring and body of each,
// in registration order (which is also the order of __all__).
//
// A body receives the bound arguments (borrowed; nullptr when not given, and
// also when None for a parameter its signature marks none_absent) and returns
// a new reference, or nullptr with an exception set. It runs inside the fault
// guard. Bodies of the response families' operations are templates in
// functions/operations.hpp.
#pragma once

#include <array>

#include "python_module/binding.hpp"

namespace pymod {

using Slots = std::array<PyObject*, kMaxParams>;
using Body = PyObject* (*)(const Slots&);

struct FunctionRow {
  Signature sig;
  const char* doc;  // text signature, "--", an empty line, the description
  Body body;
};

inline constexpr size_t kFunctionCount = 50;
// The rows, built once on first use and kept for the life of the process.
const std::array<FunctionRow, kFunctionCount>& function_rows();

}  // namespace pymod

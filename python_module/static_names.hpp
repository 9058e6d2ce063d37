// The str objects of names that come from static tables (record field
// names, union tags), made once and kept for the process, so that a dict
// can be looked up by such a name without making a str each time.
//
// Requires: the interpreter lock is held; `name` views static storage.
#pragma once

#include <string_view>

#include "python_module/python.hpp"

namespace pymod {

// A borrowed, interned str equal to `name`; nullptr with an exception set
// when it cannot be made.
PyObject* static_name(std::string_view name);

}  // namespace pymod

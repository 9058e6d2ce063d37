// One call of one of the module's functions, as Python makes it: the fault
// guard, the nesting bound, the call's work budget, argument binding, the
// budget's error in place of a failure it caused, and a pending interrupt
// in place of the result.
#pragma once

#include "python_module/function_table.hpp"

namespace pymod {

PyObject* call_function(const FunctionRow& row, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames);

}  // namespace pymod

// Test-only entry points of the expression core and its engines.
#pragma once

#include "python_module/function_table.hpp"

namespace pymod::testing {

// jmespath_search(expression, data): the search result, or ValueError with
// the engine's display text.
PyObject* jmespath_search(const Slots& slots);
// starlark_eval(program, input=None): the program's value through the JSON
// conversion, or ValueError("starlark ... error: ...").
PyObject* starlark_eval(const Slots& slots);
// compile_input_expression(slot, input): `slot` read and compiled as a task's
// input slot against a context holding `input`.
PyObject* compile_input_expression(const Slots& slots);
// task_output_special(name, output): the special's answer for a context
// whose output is `output` (None: no output).
PyObject* task_output_special(const Slots& slots);
// read_expression(value, whole): `value` read as a bare expression and written
// back; `whole` true buffers it first (as inside slots and tagged records),
// false reads it in place from the Python object (as a record's field).
PyObject* read_expression(const Slots& slots);

}  // namespace pymod::testing

// Turning Python exceptions into reading texts, and failure texts into
// Python exceptions.
#pragma once

#include <string>
#include <string_view>

#include "lib/record/errors.hpp"
#include "python_module/python.hpp"

namespace pymod {

// Takes the pending exception and returns "TypeName: message".
// Requires: an exception is set. Leaves none set, unless rendering it ran
// user code (the exception's __str__) that raised an exception that is not
// an Exception subclass: that one is left set, to propagate.
std::string take_exception_text();

// Clears the pending exception when it is an Exception subclass; one that
// is not (KeyboardInterrupt, SystemExit) stays set. True when none is left.
bool clear_ordinary_error();

// Raises ValueError(text); returns nullptr for `return raise_value_error(...)`.
PyObject* raise_value_error(std::string_view text);

// Raises a reading failure: ValueError with its text, rendered here once; a
// pending interpreter exception (KeyboardInterrupt, SystemExit) is left to
// propagate unchanged. Returns nullptr.
PyObject* raise_read_error(const record::Error& error);
// The same for a reading failure's message (`raise_read_error(r.error())`).
PyObject* raise_value_error(const record::Message& message);

// The str of a Python object as UTF-8, or a placeholder when it has none
// (its __str__ failing with an exception that is not an Exception subclass
// leaves that exception set).
std::string to_utf8(PyObject* o);

// The __name__ of an object's type (with the same rule for failures).
std::string type_name(PyObject* o);

}  // namespace pymod

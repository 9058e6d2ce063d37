#include <string>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_ref.hpp"

namespace pymod {

bool read_seed(PyObject* seed, std::optional<int64_t>& out) {
  out.reset();
  if (!seed) return true;
  long long v = PyLong_AsLongLong(seed);
  if (v == -1 && PyErr_Occurred()) {
    // Not an integer (a TypeError subclass raised by an __index__ included),
    // or one outside the 64-bit range: the conversion error's own text, as the
    // same kind of error, after the argument's name.
    PyObject* kind = PyErr_ExceptionMatches(PyExc_TypeError)       ? PyExc_TypeError
                     : PyErr_ExceptionMatches(PyExc_OverflowError) ? PyExc_OverflowError
                                                                   : nullptr;
    if (!kind) return false;
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    PyRef t = PyRef::steal(type), v = PyRef::steal(value), b = PyRef::steal(tb);
    std::string text = to_utf8(v.get());
    if (PyErr_Occurred()) return false;  // the text's own KeyboardInterrupt
    PyErr_Format(kind, "argument 'seed': %s", text.c_str());
    return false;
  }
  out = static_cast<int64_t>(v);
  return true;
}

}  // namespace pymod

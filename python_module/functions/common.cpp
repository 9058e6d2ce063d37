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
    if (PyErr_ExceptionMatches(PyExc_TypeError)) {
      // The conversion error's own text (a TypeError subclass raised by an
      // __index__ included), without its type's name.
      PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
      PyErr_Fetch(&type, &value, &tb);
      PyErr_NormalizeException(&type, &value, &tb);
      PyRef t = PyRef::steal(type), v = PyRef::steal(value), b = PyRef::steal(tb);
      std::string text = to_utf8(v.get());
      if (PyErr_Occurred()) return false;  // the text's own KeyboardInterrupt
      PyErr_Format(PyExc_TypeError, "argument 'seed': %s", text.c_str());
    }
    return false;
  }
  out = static_cast<int64_t>(v);
  return true;
}

}  // namespace pymod

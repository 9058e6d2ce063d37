#include <string>

#include "python_module/errors.hpp"
#include "python_module/functions/bodies.hpp"
#include "python_module/py_ref.hpp"

namespace pymod {

PyObject* raise_not_built(const char* name) {
  std::string text = std::string(name) + " is not implemented yet";
  PyErr_SetString(PyExc_NotImplementedError, text.c_str());
  return nullptr;
}

bool read_seed(PyObject* seed, std::optional<int64_t>& out) {
  out.reset();
  if (!seed) return true;
  long long v = PyLong_AsLongLong(seed);
  if (v == -1 && PyErr_Occurred()) {
    if (PyErr_ExceptionMatches(PyExc_TypeError)) {
      std::string text = take_exception_text();
      // take_exception_text gives "TypeError: msg"; keep the message only.
      const std::string prefix = "TypeError: ";
      if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
      PyErr_Format(PyExc_TypeError, "argument 'seed': %s", text.c_str());
    }
    return false;
  }
  out = static_cast<int64_t>(v);
  return true;
}

}  // namespace pymod

#include "python_module/py_sink.hpp"

namespace pymod {

PyObject* PySink::finish() {
  PyRef result = take();
  if (tree().failed() || !result) {
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ValueError, "could not write the result");
    return nullptr;
  }
  return result.release();
}

}  // namespace pymod

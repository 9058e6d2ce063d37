#include "python_module/fault_guard.hpp"

#include <cstdio>
#include <cstdlib>

namespace pymod {

PyObject* fault_exception_type() {
  // Created once per process under the interpreter lock, never released.
  static PyObject* type = nullptr;
  if (!type) {
    type = PyErr_NewExceptionWithDoc(
        "quorum_core.NativeFault",
        "Raised when native code called from Python fails.\n\n"
        "Like SystemExit, this exception derives from BaseException so that it\n"
        "will typically propagate all the way up the stack and end the\n"
        "interpreter, instead of being caught by handlers for Exception.",
        PyExc_BaseException, nullptr);
  }
  return type;
}

void raise_fault(const char* message, const char* file, unsigned line) {
  const char* text = message && *message ? message : "a fault occurred in native code";
  if (file && *file) {
    std::fprintf(stderr, "quorum_core: fault at %s:%u: %s\n", file, line, text);
  } else {
    std::fprintf(stderr, "quorum_core: fault: %s\n", text);
  }
  std::fflush(stderr);
  PyObject* type = fault_exception_type();
  if (!type) return;  // the failure to make the type is the pending exception
  PyErr_SetString(type, text);
}

void abort_on_nested_fault() {
  std::fputs(
      "quorum_core: an uncaught fault reached the boundary between the interpreter and native "
      "code; aborting\n",
      stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace pymod

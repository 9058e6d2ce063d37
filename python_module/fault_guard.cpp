#include "python_module/fault_guard.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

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

namespace {

// Written once per thread, so that this module's thread-local block exists.
thread_local volatile char module_block_made = 0;

}  // namespace

bool thread_ready() noexcept {
  // A thread-specific key, unlike a thread_local, is stored in the thread's
  // own descriptor: reading it allocates nothing.
  // Without a key (the process has used them all up) every call checks.
  static pthread_key_t ready;
  static const bool have_key = pthread_key_create(&ready, nullptr) == 0;
  if (have_key && pthread_getspecific(ready) != nullptr) return true;
  // Room for both blocks (well under a page each), checked with an ordinary
  // allocation that fails cleanly.
  void* room = std::malloc(size_t{64} << 10);
  if (room == nullptr) return false;
  std::free(room);
  (void)std::uncaught_exceptions();  // the C++ runtime's block
  module_block_made = 1;             // this module's block
  static const char kMade = 1;
  if (have_key) pthread_setspecific(ready, &kMade);
  return true;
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

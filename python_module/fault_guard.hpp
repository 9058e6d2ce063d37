// The fault guard: every entry point from Python runs its body inside it.
//
// Ordinary failures are Python exceptions the body has already set. A program
// fault (base::Fault, or any other C++ exception) is reported on stderr and
// raised as the module's dedicated exception type, which derives from
// BaseException so that `except Exception` does not swallow it; std::bad_alloc
// becomes MemoryError. The process goes on and later calls work normally.
//
// The C++ runtime's thread-local data (where a thrown exception is recorded)
// and this module's own are made on a thread's first use of them, by the
// dynamic linker, which ends the process when that allocation fails. So a
// bad_alloc thrown as the first exception on a thread whose memory is
// exhausted would never reach its handler: each thread makes both on its
// first call instead, after checking that memory is there, and that call
// raises MemoryError when it is not.
#pragma once

#include <new>
#include <utility>

#include "lib/base/fault.hpp"
#include "python_module/python.hpp"

namespace pymod {

// The dedicated exception type, made on first need and kept for the process.
// Returns nullptr with an exception set if it cannot be made.
PyObject* fault_exception_type();

// Reports a fault and sets the pending exception. `where` may be empty.
void raise_fault(const char* message, const char* file, unsigned line);
// A second C++ exception escaped while a fault was being raised: nothing can
// be reported to Python any more.
[[noreturn]] void abort_on_nested_fault();

// Makes the calling thread's thread-local data on its first call; false when
// memory is exhausted (nothing was made, nothing is set).
bool thread_ready() noexcept;

// Runs `body` (returning PyObject* or int); on a fault returns `on_fault`.
template <class R, class Body>
R guarded(R on_fault, Body&& body) noexcept {
  if (!thread_ready()) {
    PyErr_NoMemory();
    return on_fault;
  }
  try {
    try {
      return std::forward<Body>(body)();
    } catch (const base::Fault& f) {
      raise_fault(f.what(), f.where().file_name(), f.where().line());
    } catch (const std::bad_alloc&) {
      PyErr_NoMemory();
    } catch (const std::exception& e) {
      raise_fault(e.what(), "", 0);
    } catch (...) {
      raise_fault(nullptr, "", 0);
    }
  } catch (...) {
    abort_on_nested_fault();
  }
  return on_fault;
}

}  // namespace pymod

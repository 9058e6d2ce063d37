#include "python_module/interrupts.hpp"

#include "lib/base/interrupt.hpp"
#include "python_module/py_ref.hpp"

namespace pymod {
namespace {

// The exception a signal handler raised during the calling thread's call,
// held from the poll to the end of the call. Raw references: they never
// outlive the call, whose frame hands them back to the interpreter.
struct SetAside {
  PyObject* type = nullptr;
  PyObject* value = nullptr;
  PyObject* traceback = nullptr;
};
thread_local SetAside t_set_aside;

bool poll_signals() {
  // A failure already on its way out is not disturbed; the next poll comes
  // soon enough.
  if (PyErr_Occurred()) return false;
  if (PyErr_CheckSignals() == 0) return false;
  SetAside& s = t_set_aside;
  PyErr_Fetch(&s.type, &s.value, &s.traceback);
  return s.type != nullptr;
}

}  // namespace

void install_interrupt_poll() { base::interrupt::install(&poll_signals); }

bool interrupt_noted_quietly() {
  if (base::interrupt::pending()) return true;
  if (!PyOS_InterruptOccurred()) return false;
  PyErr_SetInterrupt();  // the check took the signal: it is made pending again
  base::interrupt::note();
  return true;
}

PyObject* raise_pending_interrupt(PyObject* result) {
  if (!base::interrupt::take()) return result;
  SetAside& s = t_set_aside;
  if (s.type == nullptr) {
    // Noted quietly: the handlers run now, with the work done.
    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    PyErr_Fetch(&type, &value, &traceback);
    if (PyErr_CheckSignals() == 0) {
      PyErr_Restore(type, value, traceback);
      return result;
    }
    PyErr_Fetch(&s.type, &s.value, &s.traceback);
    PyErr_Restore(type, value, traceback);
  }
  const PyRef dropped = PyRef::steal(result);
  PyErr_Clear();
  PyErr_Restore(s.type, s.value, s.traceback);
  s = SetAside{};
  return nullptr;
}

}  // namespace pymod

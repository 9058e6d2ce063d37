// Ctrl-C during a call: pending signals end long work.
//
// The poll installed into lib/base (base::interrupt) runs the interpreter's
// signal handlers. When one raises (KeyboardInterrupt from SIGINT), its
// exception is set aside for the calling thread, the work in progress ends
// as an ordinary failure, and the call's frame raises the set-aside
// exception in place of whatever that failure became: never a ValueError.
//
// Requires: the interpreter lock is held (every call keeps it throughout).
#pragma once

#include "python_module/python.hpp"

namespace pymod {

// Installs the signal poll for this module's copy of lib/base.
void install_interrupt_poll();

// For work that holds borrowed references and must run no Python code:
// true when a SIGINT is pending, in which case the interrupt is noted as
// pending (base::interrupt) and the signal left for its handler, which the
// call's frame runs when the call ends. Other signals wait for a poll that
// may run handlers.
bool interrupt_noted_quietly();

// At the end of a call: when a signal handler raised during the call's
// work, drops `result` (a new reference or nullptr) and any exception set,
// raises the handler's exception and returns nullptr; otherwise returns
// `result` unchanged. An interrupt noted quietly runs the signal handlers
// here: when they raise, that exception is raised in place of the result.
PyObject* raise_pending_interrupt(PyObject* result);

}  // namespace pymod

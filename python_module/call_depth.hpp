// CallDepth: bounds how deeply calls into the module nest on one thread.
//
// User code run while a call reads its arguments (a mapping's __getitem__,
// a sequence's item access) may call into the module again, and so on. Each
// such call may use a reader's full nesting depth of C stack, and the
// interpreter's own recursion limit does not bound it when a program raises
// that limit, so nested entries are counted here as well as by the
// interpreter's recursion guard. Past kMaxCallDepth the call fails with
// RecursionError before it reads anything.
//
// Requires: the interpreter lock is held.
#pragma once

#include "python_module/python.hpp"
#include "python_module/type_shapes.hpp"

namespace pymod {

class CallDepth {
 public:
  static constexpr int kMaxCallDepth = 16;

  CallDepth() {
    if (depth() >= kMaxCallDepth) {
      PyErr_SetString(PyExc_RecursionError,
                      "maximum recursion depth exceeded in quorum_core (nested calls)");
      return;
    }
    if (Py_EnterRecursiveCall(" in quorum_core") != 0) return;
    ++depth();
    entered_ = true;
  }
  ~CallDepth() {
    if (!entered_) return;
    Py_LeaveRecursiveCall();
    // What the call remembered of the types it read is let go at its end.
    if (--depth() == 0) type_shapes::forget_all();
  }
  CallDepth(const CallDepth&) = delete;
  CallDepth& operator=(const CallDepth&) = delete;

  // False with RecursionError set when the call must not proceed.
  bool entered() const { return entered_; }
  // Whether a call into the module is running on this thread.
  static bool inside() { return depth() > 0; }

 private:
  static int& depth() {
    thread_local int d = 0;
    return d;
  }
  bool entered_ = false;
};

}  // namespace pymod

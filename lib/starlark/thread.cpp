/*
 * Records the first evaluation error of a thread together with a traceback of the calls in
 * progress, and builds the messages for the memory, depth, stack and step limits that the inline
 * checks in the header hand off to.
 */
#include "lib/starlark/thread.hpp"

namespace starlark {

Value Thread::fail(std::string message) {
  if (failed_) return Value::error();
  failed_ = true;
  error_.message = std::move(message);
  error_.has_span = false;
  error_.stack.clear();
  // Each call record names the callee; the frame shown for a call is the
  // function that made it, so names shift by one.
  std::string_view caller = "<module>";
  for (const Call& c : calls_) {
    error_.stack.push_back(StackFrame{std::string(caller), c.call_site});
    caller = c.function;
  }
  return Value::error();
}

Value Thread::fail_memory() {
  // The heap limit is shown in MiB, rounded down by the shift of 20.
  return fail("memory limit exceeded: the evaluation needs more than " +
              std::to_string(kMaxHeapBytes >> 20) + " MiB");
}

bool Thread::enter_checked() {
  if (level_ <= kMaxLevel && base::NativeStack::has_room(stack_floor_)) return true;
  fail_depth();
  return false;
}

void Thread::fail_depth() {
  // Undoes the increment enter() made, since a failed enter() gets no leave(); a pre-decrement
  // level still within kMaxLevel means the native stack check was the one that failed.
  if (level_-- <= kMaxLevel) {
    fail_stack();
    return;
  }
  fail("nesting limit exceeded: evaluation nested deeper than " + std::to_string(kMaxEvalDepth) +
       " levels");
}

void Thread::fail_stack() {
  fail("nesting limit exceeded: evaluation nested deeper than the thread's stack allows");
}

void Thread::fail_steps() {
  // A spent call budget is reported with its own message instead of the step-limit one.
  if (meter_.call_budget_spent()) {
    fail(base::CallBudget::exceeded_message());
    return;
  }
  fail("step limit exceeded: the evaluation took more than " + std::to_string(kMaxSteps) +
       " steps");
}

}  // namespace starlark

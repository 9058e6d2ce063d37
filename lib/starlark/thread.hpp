// Thread: the per-evaluation state that every operation reaches.
//
// It holds the heap, the first error, the step count, the native recursion
// depth and the stack of Starlark calls in progress. Operations that fail
// record their message with fail() and return Value::error() (or false);
// the evaluator adds the span of the node where the failure surfaced.
// Invariants:
//  1. At most one error is recorded; once failed(), callers unwind without
//     doing further work.
//  2. steps() <= kMaxSteps + the last charge; passing the bound records the
//     step-limit error. Bulk work is charged through the same count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/base/native_stack.hpp"
#include "lib/base/work_meter.hpp"
#include "lib/starlark/error.hpp"
#include "lib/starlark/heap.hpp"
#include "lib/starlark/limits.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

struct FuncDef;
class Evaluator;

class Thread {
 public:
  explicit Thread(Heap& heap) : heap_(heap) {}
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  Heap& heap() { return heap_; }

  // Records `message` (the first error wins) with the current call stack and
  // returns Value::error().
  Value fail(std::string message);
  // Records the memory-limit error.
  Value fail_memory();
  // The value of a heap constructor: v itself, or the memory error.
  Value check(Value v) { return v.is_error() ? fail_memory() : v; }
  bool failed() const { return failed_; }
  Error& error() { return error_; }
  // Points the recorded error at `span` unless it already points somewhere.
  void locate(Span span) {
    if (failed_ && !error_.has_span) {
      error_.has_span = true;
      error_.span = span;
    }
  }
  void clear_error() {
    failed_ = false;
    error_ = Error{};
  }
  // Whether the program tried to change a frozen list or dict (copy.hpp);
  // kept when the error itself is replaced.
  bool mutated_frozen() const { return mutated_frozen_; }
  void note_frozen_mutation() { mutated_frozen_ = true; }

  // Charges `n` steps; false (with the error recorded) past the budget.
  [[gnu::always_inline]] bool step(uint64_t n = 1) { return charged(meter_.step(n)); }
  uint64_t steps() const { return meter_.steps(); }
  // Whether `steps` more steps and `levels` more levels of native depth stay
  // within both limits. A fast path that checked this charges its steps at
  // once with charge_within(), as charging them one by one would have.
  bool has_room(uint64_t steps, int levels) const {
    return meter_.fits(steps) && level_ + levels <= kMaxLevel;
  }
  void charge_within(uint64_t steps) { meter_.step_within(steps); }

  // Charges bulk work at the meter's rates: bytes read or compared, bytes a
  // substring search passes over, items visited.
  bool charge_bytes(uint64_t bytes) { return charged(meter_.bytes(bytes)); }
  bool charge_search(uint64_t bytes) { return charged(meter_.searched(bytes)); }
  bool charge_items(uint64_t items) { return charged(meter_.items(items)); }

  // Native recursion guard for the evaluator and for recursive value walks:
  // a level is entered while the level count has room for it and, at every
  // kStackCheckLevels-th level, while the thread's native stack
  // (base::NativeStack) has room too. Every path to a level passes through
  // the checked level below it, so the stack's reserve need only cover the
  // levels between two checks. The count starts at an offset that makes the
  // level past kMaxEvalDepth a checked one: the fast path is one test.
  [[gnu::always_inline]] bool enter() {
    if ((++level_ & (kStackCheckLevels - 1)) != 0) return true;
    return enter_checked();
  }
  void leave() { --level_; }
  // Whether a walk that counts its own levels may recurse once more on the
  // native stack; records the nesting error when it may not.
  [[gnu::always_inline]] bool stack_room() {
    if (base::NativeStack::has_room(stack_floor_)) return true;
    fail_stack();
    return false;
  }

  // A buffer for an operation that builds one string and copies it to the
  // heap, calling nothing between that builds another; its capacity is kept
  // from use to use. Returned empty.
  std::string& text_buffer() {
    text_buffer_.clear();
    return text_buffer_;
  }

  // Starlark calls in progress, for the call-depth limit and tracebacks.
  struct Call {
    std::string_view function;  // the called function's name
    Span call_site;             // in the caller's code
  };
  std::vector<Call>& calls() { return calls_; }

  // The evaluator running on this thread, for builtins that call back into
  // Starlark (sorted with key=, max, min). Null when none.
  Evaluator* evaluator = nullptr;

 private:
  static constexpr int kStackCheckLevels = 8;
  static constexpr int kStackCheckOffset =
      (kStackCheckLevels - (kMaxEvalDepth + 1) % kStackCheckLevels) % kStackCheckLevels;
  static constexpr int kMaxLevel = kMaxEvalDepth + kStackCheckOffset;
  static_assert((kMaxLevel + 1) % kStackCheckLevels == 0);

  bool enter_checked();
  void fail_steps();
  void fail_depth();
  void fail_stack();
  bool charged(bool within) {
    if (within) return true;
    fail_steps();
    return false;
  }

  Heap& heap_;
  bool failed_ = false;
  bool mutated_frozen_ = false;
  Error error_;
  base::WorkMeter meter_{kMaxSteps, kWorkRates};
  int level_ = kStackCheckOffset;  // native depth + kStackCheckOffset
  uintptr_t stack_floor_ = base::NativeStack::floor();
  std::vector<Call> calls_;
  std::string text_buffer_;
};

}  // namespace starlark

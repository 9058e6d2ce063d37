// CallBudget: the work budget of one call, shared by every evaluation it
// makes.
//
// A step limit (WorkMeter) bounds one evaluation. A call that runs many of
// them, such as a check running a definition's expressions on up to a
// thousand example inputs, or a compilation with one evaluation per task and
// mapped instance, needs a bound across all of them as well, or its time
// grows with their number. The budget counts work in units of about a
// nanosecond: each engine charges a step at what one of its steps costs
// (WorkMeter's step cost), and the work around the evaluations (building
// example inputs, converting values in and out of the engines, setting an
// evaluation up) is charged by its size at the same rate.
//
// The budget is not one constant: it starts at a base (kLimit) and grows with
// what the call was given and must do (grant), such as each task it compiles
// and the size of the input it compiles against, so that a large definition
// of ordinary expressions is never refused for its size, while a hostile one
// spends what its own size allows and ends.
//
// The budget is made by the entry point of a call (Scope) and found through
// the calling thread, so that the code in between (the checks, the
// compilation, the engines) needs no parameter for it. A call made while
// another runs on the same thread (user code run by the outer call calls
// in again) spends the outer call's budget.
// Invariants:
//  1. used() is the sum of every charge to the budget, saturating; limit()
//     is kLimit plus every grant made before the budget was spent.
//  2. Once spent() is true it stays true for the budget's life, and every
//     later charge fails.
//  3. At most one budget is current on a thread: the outermost Scope's.
//  4. A charge that takes used() past a multiple of interrupt::kPollUnits
//     polls for an interrupt; an interrupt spends the budget.
#pragma once

#include <cstdint>
#include <string>

#include "lib/base/interrupt.hpp"

namespace base {

class CallBudget {
 public:
  // The base of every call's limit, about half a second of work: what the
  // checks and compilations of the test suites' definitions use is under
  // 200,000,000.
  static constexpr uint64_t kLimit = 500'000'000;
  // Grants stop growing the limit here, far beyond any call's reach, so that
  // no sum overflows.
  static constexpr uint64_t kMaxLimit = uint64_t{1} << 62;

  class Scope;

  // The calling thread's current budget; null outside any Scope.
  static CallBudget* current();

  // Charges `units` to the current budget, if there is one; false once it
  // is spent.
  static bool charge_current(uint64_t units) {
    CallBudget* b = current();
    return b == nullptr || b->charge(units);
  }

  // Grows the current budget, if there is one, by `units`.
  static void grant_current(uint64_t units) {
    if (CallBudget* b = current()) b->grant(units);
  }

  bool charge(uint64_t units) {
    used_ = units > remaining() ? limit_ + 1 : used_ + units;
    return used_ < poll_at_ || past_poll_mark();
  }
  // Raises the limit by `units`; nothing once the budget is spent. The poll
  // mark stays where it is, at most the old limit plus one.
  void grant(uint64_t units) {
    if (spent()) return;
    limit_ = units > kMaxLimit - limit_ ? kMaxLimit : limit_ + units;
  }
  uint64_t used() const { return used_; }
  uint64_t limit() const { return limit_; }
  uint64_t remaining() const { return used_ >= limit_ ? 0 : limit_ - used_; }
  bool spent() const { return used_ > limit_; }

  // The text of the error a call ends with when its budget is spent: the
  // base, and what the current budget was granted beyond it, if anything.
  static std::string exceeded_message();

 private:
  CallBudget() = default;
  // The slow path of charge(): false when spent, else polls for an
  // interrupt and sets the next mark.
  bool past_poll_mark();

  uint64_t used_ = 0;
  uint64_t limit_ = kLimit;
  // The next used() at which charge() polls; at most limit() + 1, so that a
  // spent budget always takes the slow path.
  uint64_t poll_at_ = interrupt::kPollUnits;
};

// Makes a fresh budget current on the calling thread for its lifetime,
// unless one is current already; then it stands for that one.
class CallBudget::Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // Whether the call's budget (this scope's or the outer one's) is spent.
  bool spent() const { return budget_->spent(); }

 private:
  CallBudget own_;
  CallBudget* budget_;
};

}  // namespace base

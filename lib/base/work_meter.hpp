// WorkMeter: the step budget of one evaluation, charged by the work done.
//
// An evaluator charges a step for each node, statement, iteration or call it
// evaluates, and bulk work in proportion to its size, so that a step limit
// bounds time and not only the count of operations: bytes read, compared or
// written, bytes passed over by a substring search (linear, but a few
// nanoseconds per byte on texts made to defeat its skips), and items visited
// or copied. Each engine sets the rates (Rates) so that one step of bulk work
// costs about what one of its own steps does.
//
// A meter made while a call budget is current (CallBudget) also spends that
// budget: its limit is lowered to the steps the budget still affords at the
// engine's step cost, and its steps are charged to the budget when it ends.
// Invariants:
//  1. steps() is the sum of every charge, bulk work rounded down to whole
//     steps; the remainder carries over to the next charge.
//  2. Each charge returns false once steps() passes the limit, and every
//     later charge does too.
//  3. call_budget_spent() is true only when the limit passed was the call
//     budget's; the budget is then spent once the meter ends.
//  4. Every interrupt::kPollUnits of the call budget's units worth of steps,
//     the meter polls for an interrupt; an interrupt ends the meter (every
//     later charge fails) and spends the call budget.
#pragma once

#include <algorithm>
#include <cstdint>

#include "lib/base/call_budget.hpp"
#include "lib/base/interrupt.hpp"

namespace base {

class WorkMeter {
 public:
  // A step is kUnitsPerStep units; the rates are units per byte, per
  // searched byte and per item. A step costs step_cost units of the call
  // budget (about the nanoseconds it takes).
  static constexpr uint64_t kUnitsPerStep = 64;
  struct Rates {
    uint64_t byte;
    uint64_t searched_byte;
    uint64_t item;
    uint64_t step_cost;
  };

  WorkMeter(uint64_t limit, Rates rates)
      : limit_(limit),
        rates_(rates),
        call_(CallBudget::current()),
        poll_steps_(
            std::max<uint64_t>(interrupt::kPollUnits / std::max<uint64_t>(rates.step_cost, 1), 1)) {
    if (interrupt::pending()) limit_ = 0;
    if (call_ != nullptr) {
      const uint64_t affordable = call_->remaining() / rates_.step_cost;
      if (affordable < limit_) {
        limit_ = affordable;
        limited_by_call_ = true;
      }
    }
    check_at_ = std::min(limit_, poll_steps_);
  }
  ~WorkMeter() {
    // Steps beyond the budget only need to spend it; the bound keeps the
    // product from overflowing.
    if (call_) call_->charge(std::min(steps_, CallBudget::kLimit) * rates_.step_cost);
  }
  WorkMeter(const WorkMeter&) = delete;
  WorkMeter& operator=(const WorkMeter&) = delete;

  [[gnu::always_inline]] bool step(uint64_t n = 1) {
    steps_ += n;
    return steps_ <= check_at_ || past_check();
  }
  bool bytes(uint64_t n) { return units(n * rates_.byte); }
  bool searched(uint64_t n) { return units(n * rates_.searched_byte); }
  bool items(uint64_t n) { return units(n * rates_.item); }

  uint64_t steps() const { return steps_; }
  // Whether n more steps would stay within the limit.
  bool fits(uint64_t n) const { return steps_ + n <= limit_; }
  // Charges n steps that fits() allowed, without the poll: the next step()
  // makes it.
  void step_within(uint64_t n) { steps_ += n; }
  bool call_budget_spent() const { return limited_by_call_ && steps_ > limit_; }

 private:
  bool units(uint64_t n) {
    units_ += n;
    if (units_ < kUnitsPerStep) return steps_ <= limit_;
    uint64_t whole = units_ / kUnitsPerStep;
    units_ %= kUnitsPerStep;
    return step(whole);
  }

  // The slow path of step(): false past the limit, else polls for an
  // interrupt and sets the next check.
  [[gnu::noinline]] bool past_check() {
    if (steps_ > limit_) return false;
    if (interrupt::poll()) {
      limit_ = steps_ - 1;  // steps_ > check_at_ >= 0
      check_at_ = limit_;
      if (call_) call_->charge(call_->remaining() + 1);
      return false;
    }
    check_at_ = steps_ + std::min(poll_steps_, limit_ - steps_);
    return true;
  }

  uint64_t limit_;
  Rates rates_;
  CallBudget* call_;
  // Steps between polls, and the count at which step() next looks past its
  // fast path: min(limit_, the next poll).
  uint64_t poll_steps_;
  uint64_t check_at_ = 0;
  bool limited_by_call_ = false;
  uint64_t steps_ = 0;
  uint64_t units_ = 0;
};

}  // namespace base

#include "lib/base/call_budget.hpp"

#include <algorithm>

namespace base {

namespace {
// The current budget of each thread. A plain pointer: the module's
// thread-local block is made when a thread first calls in (fault guard), so
// reading it later allocates nothing.
thread_local CallBudget* t_current = nullptr;
}  // namespace

CallBudget::Scope::Scope() : budget_(t_current ? t_current : &own_) {
  if (budget_ == &own_) t_current = &own_;
}

CallBudget::Scope::~Scope() {
  if (budget_ == &own_) t_current = nullptr;
}

CallBudget* CallBudget::current() { return t_current; }

bool CallBudget::past_poll_mark() {
  if (used_ > limit_) return false;
  if (interrupt::poll()) {
    used_ = limit_ + 1;
    return false;
  }
  poll_at_ = std::min(used_ + interrupt::kPollUnits, limit_ + 1);
  return true;
}

std::string CallBudget::exceeded_message() {
  std::string text = "work limit exceeded: the call's evaluations took more than " +
                     std::to_string(kLimit) + " units of work";
  const CallBudget* b = current();
  if (b != nullptr && b->limit() > kLimit) {
    text += " and the " + std::to_string(b->limit() - kLimit) + " more that its size allows";
  }
  return text;
}

}  // namespace base

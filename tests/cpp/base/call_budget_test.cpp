/*
 * Tests the per-call work budget. A Scope makes a budget current until it ends, and a nested Scope
 * shares the outermost one. charge succeeds while the total used stays within the limit. Once a
 * charge goes past the limit, the budget stays spent. grant raises the limit, saturating at
 * kMaxLimit, but not after the budget is spent. A WorkMeter draws on the current budget: it cannot
 * step past what the budget has left, and it charges its work to the budget when it ends.
 */
#include "lib/base/call_budget.hpp"

#include <gtest/gtest.h>

#include "lib/base/work_meter.hpp"

namespace base {
namespace {

// Expected charges below are written through step_cost alone.
constexpr WorkMeter::Rates kRates{1, 4, 16, 25};

TEST(CallBudget, ChargesUpToTheLimitThenStaysSpent) {
  EXPECT_EQ(CallBudget::current(), nullptr);
  // With no current budget no limit applies, so even twice the limit is accepted.
  EXPECT_TRUE(CallBudget::charge_current(CallBudget::kLimit * 2));  // no call, no budget
  {
    const CallBudget::Scope scope;
    CallBudget* b = CallBudget::current();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->charge(CallBudget::kLimit - 1));
    // The limit is inclusive: kLimit - 1 plus 1 reaches exactly kLimit and still succeeds.
    EXPECT_TRUE(b->charge(1));
    EXPECT_FALSE(scope.spent());
    // One unit past the limit fails and marks the budget spent, after which even a zero charge
    // fails.
    EXPECT_FALSE(b->charge(1));
    EXPECT_TRUE(scope.spent());
    EXPECT_FALSE(b->charge(0));
    EXPECT_EQ(b->remaining(), 0u);
  }
  // Ending the Scope clears the current budget.
  EXPECT_EQ(CallBudget::current(), nullptr);
}

TEST(CallBudget, GrantsGrowTheLimitUntilItIsSpent) {
  EXPECT_EQ(CallBudget::exceeded_message(),
            "work limit exceeded: the call's evaluations took more than 500000000 units of work");
  // Granted with no budget, this is dropped: the limit checked below holds only the later 1000.
  CallBudget::grant_current(1000);  // no call, no budget
  const CallBudget::Scope scope;
  CallBudget* b = CallBudget::current();
  CallBudget::grant_current(1000);
  EXPECT_EQ(b->limit(), CallBudget::kLimit + 1000);
  EXPECT_TRUE(b->charge(CallBudget::kLimit + 1000));
  // Once a grant has raised the limit, the message names the extra amount as well as kLimit.
  EXPECT_EQ(CallBudget::exceeded_message(),
            "work limit exceeded: the call's evaluations took more than 500000000 units of work "
            "and the 1000 more that its size allows");
  EXPECT_FALSE(b->charge(1));
  b->grant(10);  // too late: a spent budget stays spent
  EXPECT_TRUE(scope.spent());
  EXPECT_EQ(b->limit(), CallBudget::kLimit + 1000);
  EXPECT_EQ(b->remaining(), 0u);
}

TEST(CallBudget, GrantsSaturate) {
  const CallBudget::Scope scope;
  CallBudget* b = CallBudget::current();
  // Two maximal grants would overflow, but the limit saturates at kMaxLimit instead of wrapping.
  b->grant(UINT64_MAX);
  b->grant(UINT64_MAX);
  EXPECT_EQ(b->limit(), CallBudget::kMaxLimit);
  EXPECT_TRUE(b->charge(CallBudget::kMaxLimit));
  EXPECT_FALSE(b->charge(1));
}

TEST(CallBudget, NestedScopesSpendTheOutermostBudget) {
  const CallBudget::Scope outer;
  CallBudget* b = CallBudget::current();
  {
    const CallBudget::Scope inner;
    EXPECT_EQ(CallBudget::current(), b);
    // Charging through the inner scope spends the outer budget, so both scopes report it spent.
    EXPECT_FALSE(CallBudget::charge_current(CallBudget::kLimit + 1));
    EXPECT_TRUE(inner.spent());
  }
  EXPECT_EQ(CallBudget::current(), b);
  EXPECT_TRUE(outer.spent());
}

TEST(CallBudget, MetersAreLimitedByWhatTheBudgetAffords) {
  const CallBudget::Scope scope;
  // This leaves exactly 100 steps' worth, which the meter below may use.
  ASSERT_TRUE(CallBudget::charge_current(CallBudget::kLimit - 100 * kRates.step_cost));
  {
    WorkMeter meter(1000, kRates);
    EXPECT_TRUE(meter.step(100));
    EXPECT_FALSE(meter.call_budget_spent());
    EXPECT_FALSE(meter.step());
    // The 101st step is refused because the budget cannot afford it, even though the meter's own
    // limit of 1000 can.
    EXPECT_TRUE(meter.call_budget_spent());
    EXPECT_FALSE(scope.spent());  // charged when the meter ends
  }
  // The meter's charge at its end exceeds the 100 steps that were left, so the budget is now
  // spent.
  EXPECT_TRUE(scope.spent());
  WorkMeter after(1000, kRates);
  EXPECT_FALSE(after.step());
  EXPECT_TRUE(after.call_budget_spent());
}

TEST(CallBudget, AMetersOwnLimitStaysItsOwn) {
  const CallBudget::Scope scope;
  {
    WorkMeter meter(10, kRates);
    // Failing on the meter's own limit of 10 does not spend the budget, but the 11 steps it
    // counted are still charged.
    EXPECT_FALSE(meter.bytes(64 * 11));
    EXPECT_FALSE(meter.call_budget_spent());
  }
  EXPECT_EQ(CallBudget::current()->used(), 11 * kRates.step_cost);
  WorkMeter unbounded(10, kRates);
  EXPECT_TRUE(unbounded.step(10));
}

}  // namespace
}  // namespace base

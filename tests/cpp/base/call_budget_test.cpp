#include "lib/base/call_budget.hpp"

#include <gtest/gtest.h>

#include "lib/base/work_meter.hpp"

namespace base {
namespace {

constexpr WorkMeter::Rates kRates{1, 4, 16, 25};

TEST(CallBudget, ChargesUpToTheLimitThenStaysSpent) {
  EXPECT_EQ(CallBudget::current(), nullptr);
  EXPECT_TRUE(CallBudget::charge_current(CallBudget::kLimit * 2));  // no call, no budget
  {
    const CallBudget::Scope scope;
    CallBudget* b = CallBudget::current();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->charge(CallBudget::kLimit - 1));
    EXPECT_TRUE(b->charge(1));
    EXPECT_FALSE(scope.spent());
    EXPECT_FALSE(b->charge(1));
    EXPECT_TRUE(scope.spent());
    EXPECT_FALSE(b->charge(0));
    EXPECT_EQ(b->remaining(), 0u);
  }
  EXPECT_EQ(CallBudget::current(), nullptr);
}

TEST(CallBudget, NestedScopesSpendTheOutermostBudget) {
  const CallBudget::Scope outer;
  CallBudget* b = CallBudget::current();
  {
    const CallBudget::Scope inner;
    EXPECT_EQ(CallBudget::current(), b);
    EXPECT_FALSE(CallBudget::charge_current(CallBudget::kLimit + 1));
    EXPECT_TRUE(inner.spent());
  }
  EXPECT_EQ(CallBudget::current(), b);
  EXPECT_TRUE(outer.spent());
}

TEST(CallBudget, MetersAreLimitedByWhatTheBudgetAffords) {
  const CallBudget::Scope scope;
  ASSERT_TRUE(CallBudget::charge_current(CallBudget::kLimit - 100 * kRates.step_cost));
  {
    WorkMeter meter(1000, kRates);
    EXPECT_TRUE(meter.step(100));
    EXPECT_FALSE(meter.call_budget_spent());
    EXPECT_FALSE(meter.step());
    EXPECT_TRUE(meter.call_budget_spent());
    EXPECT_FALSE(scope.spent());  // charged when the meter ends
  }
  EXPECT_TRUE(scope.spent());
  WorkMeter after(1000, kRates);
  EXPECT_FALSE(after.step());
  EXPECT_TRUE(after.call_budget_spent());
}

TEST(CallBudget, AMetersOwnLimitStaysItsOwn) {
  const CallBudget::Scope scope;
  {
    WorkMeter meter(10, kRates);
    EXPECT_FALSE(meter.bytes(64 * 11));
    EXPECT_FALSE(meter.call_budget_spent());
  }
  EXPECT_EQ(CallBudget::current()->used(), 11 * kRates.step_cost);
  WorkMeter unbounded(10, kRates);
  EXPECT_TRUE(unbounded.step(10));
}

}  // namespace
}  // namespace base

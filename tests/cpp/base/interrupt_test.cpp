/*
 * Tests the interrupt poll. install sets the function that budgets and meters call after every
 * kPollUnits of work. Once that function reports an interrupt, it is pending: the meter stops, the
 * call's budget is spent, and new meters fail at once until take clears it. The fixture resets the
 * call counter before installing counting_poll. TearDown removes the poll and takes any pending
 * interrupt, so no interrupt carries into the next test.
 */
#include "lib/base/interrupt.hpp"

#include <gtest/gtest.h>

#include "lib/base/call_budget.hpp"
#include "lib/base/work_meter.hpp"

namespace base {
namespace {

constexpr WorkMeter::Rates kRates{1, 4, 16, 25};

// A poll that reports an interrupt from its `fire_at`-th call on.
int g_polls = 0;
int g_fire_at = 0;
bool counting_poll() { return ++g_polls >= g_fire_at; }

class InterruptTest : public ::testing::Test {
 protected:
  void arm(int fire_at) {
    g_polls = 0;
    g_fire_at = fire_at;
    interrupt::install(&counting_poll);
  }
  void TearDown() override {
    interrupt::install(nullptr);
    (void)interrupt::take();
  }
};

TEST_F(InterruptTest, MeterPollsRarelyAndStopsAtTheInterrupt) {
  arm(3);
  const CallBudget::Scope scope;
  // A limit of 2^40 keeps the meter's own limit from being what stops it.
  WorkMeter meter(uint64_t{1} << 40, kRates);
  // Steps between polls, so firing on the third poll means at least two full intervals ran, and at
  // most three with a step of slack each.
  const uint64_t between = interrupt::kPollUnits / kRates.step_cost;
  uint64_t steps = 0;
  while (meter.step()) ++steps;
  EXPECT_EQ(g_polls, 3);
  EXPECT_GE(steps, 2 * between);
  EXPECT_LE(steps, 3 * (between + 1));
  EXPECT_FALSE(meter.step());
  EXPECT_FALSE(meter.bytes(1000));
  EXPECT_TRUE(scope.spent());  // later evaluations of the call end at once
  EXPECT_TRUE(interrupt::pending());
  // While the interrupt is pending, a fresh meter fails on its first step.
  WorkMeter later(1000, kRates);
  EXPECT_FALSE(later.step());
  EXPECT_TRUE(interrupt::take());
  EXPECT_FALSE(interrupt::pending());
}

TEST_F(InterruptTest, BudgetChargesPollAtEachMark) {
  arm(2);
  const CallBudget::Scope scope;
  CallBudget* b = CallBudget::current();
  // Polls happen when the used total reaches a multiple of kPollUnits: one unit short does not
  // poll, reaching it polls once.
  EXPECT_TRUE(b->charge(interrupt::kPollUnits - 1));
  EXPECT_EQ(g_polls, 0);
  EXPECT_TRUE(b->charge(1));
  EXPECT_EQ(g_polls, 1);
  // Half an interval more stays below the second mark. The next charge crosses it and polls a
  // second time, which fires, so that charge fails.
  EXPECT_TRUE(b->charge(interrupt::kPollUnits / 2));
  EXPECT_EQ(g_polls, 1);
  EXPECT_FALSE(b->charge(interrupt::kPollUnits));
  EXPECT_EQ(g_polls, 2);
  EXPECT_TRUE(scope.spent());
  EXPECT_FALSE(b->charge(0));
  EXPECT_TRUE(interrupt::take());
}

TEST_F(InterruptTest, WithoutAPollNothingIsInterrupted) {
  // With no poll installed, poll reports nothing and a meter runs across two poll marks
  // uninterrupted.
  interrupt::install(nullptr);
  EXPECT_FALSE(interrupt::poll());
  WorkMeter meter(3 * interrupt::kPollUnits, kRates);
  EXPECT_TRUE(meter.step(2 * interrupt::kPollUnits));
  EXPECT_FALSE(interrupt::pending());
}

}  // namespace
}  // namespace base

// The rows of quorum_core_testing, one per engine entry point.
#pragma once

#include <array>
#include <cstdint>

#include "python_module/function_table.hpp"

namespace pymod::testing {

struct TestingRow {
  Signature sig;
  const char* doc;
  Body body;
};

inline constexpr size_t kTestingCount = 24;
extern const std::array<TestingRow, kTestingCount> kTestingRows;

// What the last call of an entry point spent of its work budget
// (base::CallBudget): each entry point runs under a budget of its own, as the
// module's functions do, and notes it here as it returns, so that a test
// proves a bound by the units counted rather than by the time taken.
struct CallUnits {
  uint64_t used = 0;
  uint64_t limit = 0;
};
extern CallUnits last_call_units;

}  // namespace pymod::testing

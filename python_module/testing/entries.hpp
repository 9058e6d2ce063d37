// The rows of quorum_core_testing, one per engine entry point.
#pragma once

#include <array>

#include "python_module/function_table.hpp"

namespace pymod::testing {

struct TestingRow {
  Signature sig;
  const char* doc;
  Body body;
};

inline constexpr size_t kTestingCount = 21;
extern const std::array<TestingRow, kTestingCount> kTestingRows;

}  // namespace pymod::testing

// The public conformance data lives in the shared folder beside the
// repository. A clone without it skips the suites that read it, with the
// reason; under CI (the CI variable set) a missing folder fails them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#define QUORUM_NEEDS_SHARED_DATA(dir)                                                    \
  do {                                                                                   \
    if (!std::filesystem::is_directory(dir)) {                                           \
      if (std::getenv("CI") != nullptr) FAIL() << "shared test data missing: " << (dir); \
      GTEST_SKIP() << "shared test data missing (a clone without ../shared): " << (dir); \
    }                                                                                    \
  } while (0)

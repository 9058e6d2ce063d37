// The public conformance data is vendored under tests/data (see its
// README.md for sources, commits and licenses). A suite whose data is missing
// fails: a clone that lost it must not pass by running nothing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#define QUORUM_NEEDS_TEST_DATA(dir)                                                    \
  do {                                                                                 \
    if (!std::filesystem::is_directory(dir)) FAIL() << "test data missing: " << (dir); \
  } while (0)

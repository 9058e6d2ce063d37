// The backstop of a bound the suites prove by counts: the CPU time of the
// calling thread. A busy machine delays a test but adds little to the CPU
// time its own work takes, so the bounds hold under load where the wall
// clock's would not.
#pragma once

#include <time.h>

namespace test_support {

inline double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The sanitizer build checks every access to memory: the largest ratio
// measured between the two builds' CPU times over the backstopped work of
// the C++ and Python suites (13, for work of a tenth of a second or more),
// rounded up; the same as tests/python/conftest.py's.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kCpuFactor = 15.0;
#else
inline constexpr double kCpuFactor = 1.0;
#endif

// The CPU seconds a backstop allows for work that is allowed `seconds` on
// the optimised build.
inline double cpu_allowance(double seconds) { return seconds * kCpuFactor; }

}  // namespace test_support

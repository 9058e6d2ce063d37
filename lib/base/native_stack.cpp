/*
 * Computes, once per thread, the lowest frame address at which a walk may still recurse. It asks
 * pthread for the stack's bounds, falls back to an assumed size below the first asking frame, and
 * raises the result by the reserve.
 */
#include "lib/base/native_stack.hpp"

#include <pthread.h>

#include <algorithm>

namespace base {
namespace {

constexpr size_t kAssumedStack = size_t{512} << 10;

uintptr_t compute_floor() {
  const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // Clamped at zero so that a frame near the bottom of memory does not wrap.
  uintptr_t low = here > kAssumedStack ? here - kAssumedStack : 0;
  size_t size = kAssumedStack;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    size_t got = 0;
    // Reported bounds replace the assumed ones only when they are present and lie below the
    // current frame.
    if (pthread_attr_getstack(&attr, &addr, &got) == 0 && addr != nullptr && got > 0 &&
        reinterpret_cast<uintptr_t>(addr) < here) {
      low = reinterpret_cast<uintptr_t>(addr);
      size = got;
    }
    pthread_attr_destroy(&attr);
  }
  // A tiny stack keeps half of itself in reserve rather than nothing.
  return low + std::min(NativeStack::kReserve, size / 2);
}

}  // namespace

uintptr_t NativeStack::floor() {
  thread_local const uintptr_t floor = compute_floor();
  return floor;
}

}  // namespace base

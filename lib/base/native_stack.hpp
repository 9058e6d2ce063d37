// NativeStack: how far a recursive walk may still descend on this thread.
//
// Depth counters bound recursion by levels, but the bytes a level takes
// differ between builds (a sanitized frame is several times larger) and the
// stack a thread has differs between hosts (a Python thread may run on as
// little as its threading.stack_size()). A walk that counts levels also asks
// has_room(), which compares the current frame with a floor set `kReserve`
// bytes above the lowest address of the thread's stack; the reserve covers
// what runs between two checks (one level of the walk, library calls such as
// big int arithmetic and float formatting that use the stack on their own).
// Invariants:
//  1. floor() is computed once per thread; has_room() is one comparison.
//  2. A stack whose bounds cannot be read is taken to end 512 KiB below the
//     frame that first asked, the least a thread of this system is given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace base {

class NativeStack {
 public:
  static constexpr size_t kReserve = size_t{192} << 10;

  // The lowest frame address at which a walk may still recurse.
  static uintptr_t floor();

  [[gnu::always_inline]] static inline bool has_room(uintptr_t floor) {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) > floor;
  }
};

}  // namespace base

// OutputBuffer: the text buffer an entry point writes its output into,
// reused from call to call on the same thread so that writing does not grow
// a fresh buffer (and fault in fresh pages) every time.
//
// A call re-entered from user code while the outer call still writes (a
// mapping whose __getitem__ calls back into the module) gets a buffer of its
// own. A buffer that grew past kKeptCapacity is released afterwards, so one
// huge output does not stay resident; up to it (32 MiB), outputs of several
// megabytes reuse their pages instead of faulting fresh ones in every call.
#pragma once

#include <cstddef>
#include <string>

namespace pymod {

class OutputBuffer {
 public:
  static constexpr size_t kInitialCapacity = size_t{1} << 14;
  static constexpr size_t kKeptCapacity = size_t{1} << 25;

  OutputBuffer() : shared_(!slot().in_use), own_() {
    if (shared_) {
      slot().in_use = true;
      slot().text.clear();
      slot().text.reserve(kInitialCapacity);
    }
  }
  ~OutputBuffer() {
    if (!shared_) return;
    slot().in_use = false;
    if (slot().text.capacity() > kKeptCapacity) std::string().swap(slot().text);
  }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  std::string& text() { return shared_ ? slot().text : own_; }

 private:
  struct Slot {
    std::string text;
    bool in_use = false;
  };
  static Slot& slot() {
    thread_local Slot s;
    return s;
  }
  bool shared_;
  std::string own_;
};

}  // namespace pymod

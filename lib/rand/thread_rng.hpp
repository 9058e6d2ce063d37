// The per-thread generator: a ChaCha12 generator keyed from the operating
// system on its first use in a thread and rekeyed from it after every 64 KiB
// of output.
//
// Each thread has its own instance (thread_local); it needs no lock, and
// drawing from it changes only that thread's state. A failure of the
// operating system's random source is a program fault.
#pragma once

#include <cstdint>
#include <span>

#include "lib/rand/chacha.hpp"

namespace rng {

class ThreadRng {
 public:
  static constexpr uint64_t kReseedBytes = 64 * 1024;

  ThreadRng();
  ThreadRng(const ThreadRng&) = delete;
  ThreadRng& operator=(const ThreadRng&) = delete;

  uint32_t next_u32();
  // Two words, the first as the low half.
  uint64_t next_u64();
  void fill_bytes(std::span<uint8_t> out);

  // Number of times the generator was keyed from the operating system.
  uint64_t seedings() const { return seedings_; }

 private:
  // Rekeys when the output since the last keying reached kReseedBytes.
  void before_word();

  ChaCha12Rng core_;
  uint64_t bytes_since_seed_ = 0;
  uint64_t seedings_ = 1;
};

// The calling thread's generator, created (and keyed) on first use.
ThreadRng& thread_rng();

}  // namespace rng

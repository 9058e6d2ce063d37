/*
 * Wraps a ChaCha12Rng keyed from the operating system. next_u64 and fill_bytes go through
 * next_u32, so before_word counts four bytes for every word and rekeys before the next word once
 * 64 KiB have been counted.
 */
#include "lib/rand/thread_rng.hpp"

namespace rng {

ThreadRng::ThreadRng() : core_(ChaCha12Rng::from_os()) {}

void ThreadRng::before_word() {
  if (bytes_since_seed_ >= kReseedBytes) {
    core_ = ChaCha12Rng::from_os();
    bytes_since_seed_ = 0;
    ++seedings_;
  }
  bytes_since_seed_ += 4;
}

uint32_t ThreadRng::next_u32() {
  before_word();
  return core_.next_u32();
}

uint64_t ThreadRng::next_u64() {
  const uint64_t lo = next_u32();
  const uint64_t hi = next_u32();
  return lo | hi << 32;
}

void ThreadRng::fill_bytes(std::span<uint8_t> out) {
  size_t i = 0;
  while (i < out.size()) {
    const uint32_t w = next_u32();
    for (int b = 0; b < 4 && i < out.size(); ++b, ++i) out[i] = static_cast<uint8_t>(w >> (8 * b));
  }
}

ThreadRng& thread_rng() {
  // Being thread_local, the generator is built, and so keyed, on the first call in each thread.
  thread_local ThreadRng rng;
  return rng;
}

}  // namespace rng

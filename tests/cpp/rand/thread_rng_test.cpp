// The per-thread generator: per-thread instances and rekeying after 64 KiB.
#include "lib/rand/thread_rng.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

TEST(ThreadRng, RekeysAfterEvery64KiB) {
  rng::ThreadRng& g = rng::thread_rng();
  EXPECT_EQ(&g, &rng::thread_rng());
  const uint64_t before = g.seedings();
  // Burn through at least one full 64 KiB window; the rekeying happens at the
  // first draw after each window.
  std::array<uint8_t, 4096> buf;
  for (int i = 0; i < 17; ++i) g.fill_bytes(buf);
  g.next_u32();
  EXPECT_GE(g.seedings(), before + 1);
  EXPECT_LE(g.seedings(), before + 2);
}

TEST(ThreadRng, EachThreadHasItsOwn) {
  const rng::ThreadRng* here = &rng::thread_rng();
  const rng::ThreadRng* there = nullptr;
  uint64_t there_value = 0;
  std::thread t([&] {
    there = &rng::thread_rng();
    there_value = rng::thread_rng().next_u64();
  });
  t.join();
  EXPECT_NE(here, there);
  EXPECT_NE(rng::thread_rng().next_u64(), there_value);
}

}  // namespace

// Uniform ranges and shuffles.
#include "lib/rand/uniform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

#include "lib/rand/chacha.hpp"

namespace {

// A generator that replays fixed words, to pin the rejection step.
struct Scripted {
  // Words are handed out in order; at() throws once the script runs out, so a test that draws more
  // than it scripted fails instead of reading past the end.
  std::vector<uint64_t> values;
  size_t next = 0;
  // Keeps the low 32 bits of the next scripted word, so it still uses up a whole word.
  uint32_t next_u32() { return static_cast<uint32_t>(next_u64()); }
  uint64_t next_u64() { return values.at(next++); }
};

TEST(Uniform, StaysInRangeAndHitsBothEnds) {
  auto g = rng::ChaCha12Rng::seed_from_u64(7);
  std::array<int, 7> seen{};
  for (int i = 0; i < 2000; ++i) {
    const int64_t v = rng::uniform_i64(g, -3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, 3);
    // v + 3 maps -3..3 onto slots 0..6.
    ++seen[static_cast<size_t>(v + 3)];
  }
  for (int count : seen) EXPECT_GT(count, 200);  // about 286 each
  EXPECT_EQ(rng::uniform_u64(g, 5, 5), 5u);
  const int64_t wide = rng::uniform_i64(g, INT64_MIN, INT64_MAX);  // full range
  (void)wide;
  EXPECT_LT(rng::uniform_index(g, 3), 3u);
}

TEST(Uniform, RejectsTheBiasedZone) {
  // Range 3: 2^64 mod 3 = 1, so a low product half of 0 is rejected.
  Scripted s{{0, uint64_t{1} << 63}};
  EXPECT_EQ(rng::uniform_u64(s, 0, 2), 1u);  // floor(2^63 * 3 / 2^64)
  // Two words were drawn. 0 * 3 has low half 0, under the threshold 1, so it is rejected; 2^63 * 3
  // = 2^64 + 2^63 has low half 2^63 and is kept.
  EXPECT_EQ(s.next, 2u);
}

TEST(Shuffle, IsAPermutationAndDeterministic) {
  std::vector<int> a(50), b(50);
  std::iota(a.begin(), a.end(), 0);
  b = a;
  auto g1 = rng::ChaCha12Rng::seed_from_u64(1);
  auto g2 = rng::ChaCha12Rng::seed_from_u64(1);
  rng::shuffle(g1, std::span<int>(a));
  rng::shuffle(g2, std::span<int>(b));
  EXPECT_EQ(a, b);
  std::vector<int> sorted = a;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
  // With this fixed seed the permutation differs from the identity, so the shuffle did move
  // something.
  EXPECT_NE(a, sorted);
}

TEST(Shuffle, PartialPicksDistinctItems) {
  std::vector<int> v(10);
  std::iota(v.begin(), v.end(), 0);
  auto g = rng::ChaCha12Rng::seed_from_u64(3);
  EXPECT_EQ(rng::partial_shuffle(g, std::span<int>(v), 4), 4u);
  std::vector<int> all = v;
  std::sort(all.begin(), all.end());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(all[static_cast<size_t>(i)], i);
  // A count above the length is clamped to it, and an empty span yields 0.
  EXPECT_EQ(rng::partial_shuffle(g, std::span<int>(v), 99), 10u);
  std::vector<int> none;
  EXPECT_EQ(rng::partial_shuffle(g, std::span<int>(none), 3), 0u);
}

}  // namespace

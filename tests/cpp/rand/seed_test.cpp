// The PCG32 seed expansion and seed_to_bytes.
#include "lib/rand/seed.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

// An independent, literal transcription of the expansion.
std::array<uint32_t, 8> reference_words(uint64_t seed) {
  std::array<uint32_t, 8> out;
  uint64_t state = seed;
  for (int i = 0; i < 8; ++i) {
    // The state takes one LCG step before each output, so even the first word comes from a stepped
    // state, not from the seed itself.
    state = state * 6364136223846793005ULL + 11634580027462260723ULL;
    // The output is a 32-bit value rotated right by the state's top five bits; r == 0 is a
    // separate case because shifting a 32-bit value by 32 is undefined.
    const uint32_t x = static_cast<uint32_t>(((state >> 18) ^ state) >> 27);
    const unsigned r = static_cast<unsigned>(state >> 59);
    out[i] = r == 0 ? x : (x >> r) | (x << (32 - r));
  }
  return out;
}

TEST(Pcg32, KeyWords) {
  struct Case {
    uint64_t seed;
    std::array<uint32_t, 8> words;
  };
  // Seeds 0, 1 and UINT64_MAX are checked against both pcg32_key_words and reference_words, so the
  // table and both implementations must agree.
  const Case cases[] = {
      {0,
       {0xF973F2EC, 0x45CDB581, 0x7346F087, 0xAD6CAD06, 0xE3A3D0D0, 0x67E71733, 0x72EA9BF2,
        0xFE7D8AD7}},
      {1,
       {0x721DD8EA, 0x4E10265D, 0xF83B9C89, 0x2E78CE42, 0xDA03D3BA, 0xC2D29799, 0xAC560212,
        0x1BFB6673}},
      {UINT64_MAX,
       {0xE392472F, 0x102810D6, 0x952D5435, 0x435EF92C, 0x7B34E99A, 0x37C5DD03, 0xB0C77A63,
        0x3E612043}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rng::pcg32_key_words(c.seed), c.words) << c.seed;
    EXPECT_EQ(reference_words(c.seed), c.words) << c.seed;
  }
  // Seed 0 is expanded from the state after one step (the increment), not
  // used as an all-zero key.
  const uint64_t first_state = 11634580027462260723ULL;
  const uint32_t x = static_cast<uint32_t>(((first_state >> 18) ^ first_state) >> 27);
  const unsigned r = static_cast<unsigned>(first_state >> 59);
  // (32 - r) % 32 turns the r == 0 shift into a shift by 0 rather than 32, the one-expression form
  // of the branch in reference_words.
  EXPECT_EQ(rng::pcg32_key_words(0)[0], (x >> r) | (x << ((32 - r) % 32)));
}

TEST(Pcg32, KeyBytesAreLittleEndianWords) {
  // The eight words are laid out as 32 bytes, each word low byte first: key[0] and key[3] are the
  // low and high bytes of the first word of seed 0, key[31] the high byte of its last.
  const auto key = rng::pcg32_expand(0);
  EXPECT_EQ(key[0], 0xEC);
  EXPECT_EQ(key[3], 0xF9);
  EXPECT_EQ(key[31], 0xFE);
}

TEST(SeedToBytes, KnownBuffers) {
  // Computed by an independent implementation of the expansion and ChaCha12.
  const auto zero = rng::seed_to_bytes(0);
  const std::array<uint8_t, 8> zero_head = {0x7f, 0x6f, 0x2c, 0xcd, 0xb2, 0x3f, 0x2a, 0xbb};
  const std::array<uint8_t, 8> zero_tail = {0x07, 0x73, 0x77, 0xe1, 0xc7, 0x81, 0xd3, 0x1e};
  EXPECT_TRUE(std::equal(zero_head.begin(), zero_head.end(), zero.begin()));
  // zero.end() - 8 selects the last eight bytes, whatever the buffer's length.
  EXPECT_TRUE(std::equal(zero_tail.begin(), zero_tail.end(), zero.end() - 8));

  // Negative seeds are accepted; -1 and 1 must give different buffers.
  const auto minus_one = rng::seed_to_bytes(-1);
  const std::array<uint8_t, 8> minus_one_head = {0xb8, 0x5f, 0x3d, 0x2e, 0x48, 0x98, 0xa7, 0x0f};
  EXPECT_TRUE(std::equal(minus_one_head.begin(), minus_one_head.end(), minus_one.begin()));

  const auto one = rng::seed_to_bytes(1);
  const std::array<uint8_t, 8> one_head = {0x61, 0x18, 0x30, 0xd3, 0x64, 0x1a, 0x68, 0xf9};
  EXPECT_TRUE(std::equal(one_head.begin(), one_head.end(), one.begin()));
}

TEST(SeedToBytes, DeterministicWithSeedFreshWithout) {
  // The same seed gives equal buffers, and neighbouring seeds give different ones.
  EXPECT_EQ(rng::seed_to_bytes(42), rng::seed_to_bytes(42));
  EXPECT_NE(rng::seed_to_bytes(42), rng::seed_to_bytes(43));
  EXPECT_EQ(rng::seed_to_bytes(INT64_MIN), rng::seed_to_bytes(INT64_MIN));
  // Two seedless calls draw two different seeds (a collision is 2^-64).
  EXPECT_NE(rng::seed_to_bytes(std::nullopt), rng::seed_to_bytes(std::nullopt));
}

}  // namespace

/*
 * Expands a 64-bit seed into a ChaCha12 key with eight PCG32 steps, and seed_to_bytes draws the
 * chunk buffer from a generator keyed that way.
 */
#include "lib/rand/seed.hpp"

#include <bit>

#include "lib/rand/chacha.hpp"
#include "lib/rand/thread_rng.hpp"

namespace rng {

std::array<uint32_t, 8> pcg32_key_words(uint64_t seed) {
  constexpr uint64_t kMul = 6364136223846793005ULL;
  constexpr uint64_t kInc = 11634580027462260723ULL;
  std::array<uint32_t, 8> words;
  uint64_t state = seed;
  for (auto& word : words) {
    state = state * kMul + kInc;
    // XSH-RR output: the top five bits of the state give the rotation applied to the shifted xor
    // word.
    const auto xorshifted = static_cast<uint32_t>(((state >> 18) ^ state) >> 27);
    const auto rot = static_cast<int>(state >> 59);
    word = std::rotr(xorshifted, rot);
  }
  return words;
}

std::array<uint8_t, 32> pcg32_expand(uint64_t seed) {
  std::array<uint8_t, 32> key;
  const auto words = pcg32_key_words(seed);
  for (size_t i = 0; i < 8; ++i) {
    for (size_t b = 0; b < 4; ++b) key[4 * i + b] = static_cast<uint8_t>(words[i] >> (8 * b));
  }
  return key;
}

std::array<uint8_t, kSeedBufferSize> seed_to_bytes(std::optional<int64_t> seed) {
  // A negative seed keeps its bit pattern, so -1 becomes 2^64 - 1; without a seed the thread
  // generator is drawn, so the result cannot be reproduced.
  const uint64_t s = seed ? static_cast<uint64_t>(*seed) : thread_rng().next_u64();
  ChaCha12Rng g = ChaCha12Rng::seed_from_u64(s);
  std::array<uint8_t, kSeedBufferSize> out;
  g.fill_bytes(out);
  return out;
}

}  // namespace rng

// Seeding: the PCG32 seed expansion and the seeded byte source of the chunk
// generators.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rng {

// The eight 32-bit key words made from one 64-bit number by the standard PCG32
// expansion: starting from state = seed, eight times advance the state
// (state * 6364136223846793005 + 11634580027462260723, modulo 2^64) and
// output the PCG32 XSH-RR word of the new state.
std::array<uint32_t, 8> pcg32_key_words(uint64_t seed);
// The same words as a 32-byte key, each word little-endian.
std::array<uint8_t, 32> pcg32_expand(uint64_t seed);

inline constexpr size_t kSeedBufferSize = 4096;

// The byte source of a chunk generator: the first 4096 bytes of the ChaCha12
// key stream (counter from 0, zero nonce) keyed by the PCG32 expansion of the
// seed's two's-complement bit pattern. Without a seed the 64-bit seed is the
// next output of the calling thread's generator.
std::array<uint8_t, kSeedBufferSize> seed_to_bytes(std::optional<int64_t> seed);

}  // namespace rng

// ChaCha: the block function with a round count, and the ChaCha12 random
// generator built on it.
//
// The generator's state is the 256-bit key, a 64-bit block counter (words 12
// and 13 of the input block) and a zero 64-bit stream (words 14 and 15); with
// a counter below 2^32 its key stream equals that of the 32-bit counter, 96-bit
// nonce layout with a zero nonce. Its output is the key stream read as 32-bit
// little-endian words, in order.
//
// Invariants:
//  1. Output never depends on anything but the key and the words drawn so far.
//  2. The block counter wraps after 2^64 blocks (2^70 bytes), which no caller
//     reaches.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace rng {

using ChaChaBlock = std::array<uint32_t, 16>;

// The ChaCha block function: `rounds` rounds (two per double round) over the
// 16-word input, then the input added word by word.
// Requires: rounds is even and positive.
ChaChaBlock chacha_block(const ChaChaBlock& input, int rounds);

// The input block for `key` (32 bytes, little-endian words), the 64-bit block
// counter and the 64-bit stream number.
ChaChaBlock chacha_input(std::span<const uint8_t, 32> key, uint64_t counter, uint64_t stream);

class ChaCha12Rng {
 public:
  static constexpr int kRounds = 12;

  // Counter 0, stream 0.
  explicit ChaCha12Rng(std::span<const uint8_t, 32> key);
  // The key from the PCG32 seed expansion of `seed` (seed.hpp).
  static ChaCha12Rng seed_from_u64(uint64_t seed);
  // A key from the operating system's random source; its failure is a
  // program fault.
  static ChaCha12Rng from_os();

  uint32_t next_u32();
  // Two words, the first as the low half.
  uint64_t next_u64();
  // Fills `out` with the next words' bytes, little-endian; a word only partly
  // needed at the end is consumed whole.
  void fill_bytes(std::span<uint8_t> out);

 private:
  void refill();

  std::array<uint8_t, 32> key_;
  uint64_t counter_ = 0;  // the next block to generate
  ChaChaBlock block_{};
  size_t index_ = 16;  // next word of block_; 16 means used up
};

}  // namespace rng

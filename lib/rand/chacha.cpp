/*
 * Implements the ChaCha block function and the ChaCha12 generator on top of it. chacha_input lays
 * out the constants, key, counter and stream. chacha_block mixes a copy of that input and adds the
 * input back. The generator keeps one 16-word block, rebuilds it from the key and its counter when
 * the block is used up, and hands out its words in order.
 */
#include "lib/rand/chacha.hpp"

#include <algorithm>
#include <bit>

#include "lib/base/fault.hpp"
#include "lib/rand/entropy.hpp"
#include "lib/rand/seed.hpp"

namespace rng {

namespace {

// "expand 32-byte k"
constexpr std::array<uint32_t, 4> kSigma = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};

// The order of these add, xor and rotate steps and the rotation amounts 16, 12, 8 and 7 fix the
// key stream, so changing any of them changes every output.
inline void quarter_round(ChaChaBlock& x, int a, int b, int c, int d) {
  x[a] += x[b];
  x[d] = std::rotl(x[d] ^ x[a], 16);
  x[c] += x[d];
  x[b] = std::rotl(x[b] ^ x[c], 12);
  x[a] += x[b];
  x[d] = std::rotl(x[d] ^ x[a], 8);
  x[c] += x[d];
  x[b] = std::rotl(x[b] ^ x[c], 7);
}

// Reads little-endian whatever the host byte order, e.g. bytes 01 02 03 04 give 0x04030201.
uint32_t load_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

ChaChaBlock chacha_block(const ChaChaBlock& input, int rounds) {
  if (rounds <= 0 || rounds % 2 != 0) QUORUM_FAULT("ChaCha round count must be even");
  ChaChaBlock x = input;
  // Each pass is one double round, four column quarter rounds then four diagonal ones, so twelve
  // rounds take six passes.
  for (int i = 0; i < rounds; i += 2) {
    quarter_round(x, 0, 4, 8, 12);
    quarter_round(x, 1, 5, 9, 13);
    quarter_round(x, 2, 6, 10, 14);
    quarter_round(x, 3, 7, 11, 15);
    quarter_round(x, 0, 5, 10, 15);
    quarter_round(x, 1, 6, 11, 12);
    quarter_round(x, 2, 7, 8, 13);
    quarter_round(x, 3, 4, 9, 14);
  }
  // The original input is added back word by word; unsigned wraparound is intended.
  for (size_t i = 0; i < 16; ++i) x[i] += input[i];
  return x;
}

ChaChaBlock chacha_input(std::span<const uint8_t, 32> key, uint64_t counter, uint64_t stream) {
  ChaChaBlock in;
  std::copy(kSigma.begin(), kSigma.end(), in.begin());
  for (size_t i = 0; i < 8; ++i) in[4 + i] = load_le32(key.data() + 4 * i);
  // Low half first: a counter of 2^32 gives word 12 = 0 and word 13 = 1.
  in[12] = static_cast<uint32_t>(counter);
  in[13] = static_cast<uint32_t>(counter >> 32);
  in[14] = static_cast<uint32_t>(stream);
  in[15] = static_cast<uint32_t>(stream >> 32);
  return in;
}

ChaCha12Rng::ChaCha12Rng(std::span<const uint8_t, 32> key) {
  std::copy(key.begin(), key.end(), key_.begin());
}

ChaCha12Rng ChaCha12Rng::seed_from_u64(uint64_t seed) {
  const auto key = pcg32_expand(seed);
  return ChaCha12Rng(key);
}

ChaCha12Rng ChaCha12Rng::from_os() {
  std::array<uint8_t, 32> key;
  os_random_bytes(key);
  return ChaCha12Rng(key);
}

void ChaCha12Rng::refill() {
  // The stream is always 0 here, and the counter is read before it is incremented, so the first
  // block uses counter 0.
  block_ = chacha_block(chacha_input(key_, counter_, 0), kRounds);
  ++counter_;
  index_ = 0;
}

uint32_t ChaCha12Rng::next_u32() {
  // index_ starts at 16, so the first draw builds block 0 only when it is needed.
  if (index_ >= 16) refill();
  return block_[index_++];
}

uint64_t ChaCha12Rng::next_u64() {
  const uint64_t lo = next_u32();
  const uint64_t hi = next_u32();
  return lo | hi << 32;
}

void ChaCha12Rng::fill_bytes(std::span<uint8_t> out) {
  size_t i = 0;
  while (i < out.size()) {
    const uint32_t w = next_u32();
    // Byte b is bits 8b to 8b+7 of the word; the rest of a part-used word is dropped, so the next
    // draw starts on a fresh word.
    for (int b = 0; b < 4 && i < out.size(); ++b, ++i) out[i] = static_cast<uint8_t>(w >> (8 * b));
  }
}

}  // namespace rng

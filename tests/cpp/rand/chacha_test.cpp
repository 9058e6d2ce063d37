// The ChaCha block function against published test vectors, at 20 rounds and
// at 12 rounds through the same code.
#include "lib/rand/chacha.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using rng::ChaChaBlock;

// Reads pairs of hex digits into bytes; a trailing odd digit is ignored.
std::vector<uint8_t> from_hex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// Each 32-bit word becomes four bytes, low byte first.
std::vector<uint8_t> serialize(const ChaChaBlock& b) {
  std::vector<uint8_t> out;
  for (uint32_t w : b) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return out;
}

// Key bytes 0, 1, ..., 31 in order.
std::array<uint8_t, 32> sequential_key() {
  std::array<uint8_t, 32> key;
  for (size_t i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i);
  return key;
}

// The 32-bit counter, 96-bit nonce layout of the RFC vectors.
ChaChaBlock rfc_input(std::span<const uint8_t, 32> key, uint32_t counter,
                      std::array<uint32_t, 3> nonce) {
  // chacha_input gives the key layout with its own counter and nonce at zero; words 12 to 15 are
  // then overwritten with a 32-bit counter and three nonce words.
  ChaChaBlock in = rng::chacha_input(key, 0, 0);
  in[12] = counter;
  in[13] = nonce[0];
  in[14] = nonce[1];
  in[15] = nonce[2];
  return in;
}

TEST(ChaChaBlock, Rfc8439BlockFunction) {
  // Section 2.3.2: key 00..1f, nonce 00:00:00:09:00:00:00:4a:00:00:00:00, counter 1.
  const ChaChaBlock out =
      rng::chacha_block(rfc_input(sequential_key(), 1, {0x09000000, 0x4a000000, 0}), 20);
  const ChaChaBlock expected = {0xe4e7f110, 0x15593bd1, 0x1fdd0f50, 0xc47120a3,
                                0xc7f4d1c7, 0x0368c033, 0x9aaa2204, 0x4e6cd4c3,
                                0x466482d2, 0x09aa9f07, 0x05d7c214, 0xa2028bd9,
                                0xd19c12b5, 0xb94e16de, 0xe883d0cb, 0x4e3c50a2};
  EXPECT_EQ(out, expected);
}

TEST(ChaChaBlock, Rfc8439Encryption) {
  // Section 2.4.2: the key stream from counter 1 XORed with the plaintext.
  const std::string_view plaintext =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
      "future, sunscreen would be it.";
  const auto expected = from_hex(
      "6e2e359a2568f98041ba0728dd0d6981e97e7aec1d4360c20a27afccfd9fae0b"
      "f91b65c5524733ab8f593dabcd62b3571639d624e65152ab8f530c359f0861d8"
      "07ca0dbf500d6a6156a38e088a22b65e52bc514d16ccf806818ce91ab7793736"
      "5af90bbf74a35be6b40b8eedf2785e42874d");
  std::vector<uint8_t> stream;
  // The plaintext is 114 bytes, so two 64-byte blocks from counters 1 and 2 give enough key
  // stream; the rest of the second block goes unused.
  for (uint32_t counter = 1; counter <= 2; ++counter) {
    const auto block =
        serialize(rng::chacha_block(rfc_input(sequential_key(), counter, {0, 0x4a000000, 0}), 20));
    stream.insert(stream.end(), block.begin(), block.end());
  }
  ASSERT_EQ(expected.size(), plaintext.size());
  std::vector<uint8_t> cipher;
  for (size_t i = 0; i < plaintext.size(); ++i) {
    // Encryption is XOR of each plaintext byte with the key stream byte at the same index.
    cipher.push_back(static_cast<uint8_t>(static_cast<uint8_t>(plaintext[i]) ^ stream[i]));
  }
  EXPECT_EQ(cipher, expected);
}

TEST(ChaChaBlock, ZeroKeyAtTwentyAndTwelveRounds) {
  // All-zero key, counter and nonce: the first key stream block.
  const std::array<uint8_t, 32> zero{};
  // Both round counts run on one input block, so any difference between the outputs comes from the
  // rounds alone.
  const ChaChaBlock in = rng::chacha_input(zero, 0, 0);
  EXPECT_EQ(serialize(rng::chacha_block(in, 20)),
            from_hex("76b8e0ada0f13d90405d6ae55386bd28bdd219b8a08ded1aa836efcc8b770dc7"
                     "da41597c5157488d7724e03fb8d84a376a43b8f41518a11cc387b669b2ee6586"));
  EXPECT_EQ(serialize(rng::chacha_block(in, 12)),
            from_hex("9bf49a6a0755f953811fce125f2683d50429c3bb49e074147e0089a52eae155f"
                     "0564f879d27ae3c02ce82834acfa8c793a629f2ca0de6919610be82f411326be"));
}

TEST(ChaCha12Rng, OutputIsTheKeyStreamInOrder) {
  const auto key = sequential_key();
  // Built from a key alone, the generator must start at counter 0 with nonce 0 and 12 rounds,
  // since each output is compared with chacha_block of that input.
  rng::ChaCha12Rng g(key);
  // Two blocks: words 0..15 of counter 0, then counter 1.
  for (uint64_t counter = 0; counter < 2; ++counter) {
    const ChaChaBlock block = rng::chacha_block(rng::chacha_input(key, counter, 0), 12);
    // next_u32 hands out a block's words in order and moves to the next counter after word 15.
    for (uint32_t w : block) EXPECT_EQ(g.next_u32(), w);
  }
  rng::ChaCha12Rng h(key);
  const ChaChaBlock first = rng::chacha_block(rng::chacha_input(key, 0, 0), 12);
  // next_u64 joins two words, the first as the low half.
  EXPECT_EQ(h.next_u64(), first[0] | static_cast<uint64_t>(first[1]) << 32);
  std::array<uint8_t, 6> bytes;
  h.fill_bytes(bytes);  // words 2 and 3, the second only half used
  EXPECT_EQ(bytes[0], static_cast<uint8_t>(first[2]));
  // Bytes 4 and 5 come from word 3, low byte first, so bytes[5] is its second byte and its upper
  // two bytes are discarded.
  EXPECT_EQ(bytes[5], static_cast<uint8_t>(first[3] >> 8));
  EXPECT_EQ(h.next_u32(), first[4]);  // a partly used word is consumed whole
}

}  // namespace

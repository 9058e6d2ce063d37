/*
 * Encodes bytes as standard base64 and strictly decodes it back, using a 256-entry lookup built
 * from the alphabet at compile time.
 */
#include "src/agent/continuation_base64.hpp"

#include <array>
#include <cstdint>

namespace agent::continuation_base64 {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// No alphabet index (0 to 63) takes this value, so it marks every byte outside the alphabet.
constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> kDecode = [] {
  std::array<uint8_t, 256> t{};
  t.fill(kInvalid);
  for (size_t i = 0; i < kAlphabet.size(); ++i) t[static_cast<uint8_t>(kAlphabet[i])] = i;
  return t;
}();

}  // namespace

void encode(std::string_view bytes, std::string& out) {
  // Each started group of three bytes gives four characters; for example, four bytes reserve (4 +
  // 2) / 3 * 4 = 8.
  out.reserve(out.size() + (bytes.size() + 2) / 3 * 4);
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  for (; n >= 3; n -= 3, p += 3) {
    const uint32_t w = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    out += kAlphabet[w >> 18];
    out += kAlphabet[(w >> 12) & 63];
    out += kAlphabet[(w >> 6) & 63];
    out += kAlphabet[w & 63];
  }
  // One leftover byte, for example 0xFF: 0xFF >> 2 = 63 gives '/', (0xFF & 3) << 4 = 48 gives 'w',
  // then two pads give "/w==".
  if (n == 1) {
    out += kAlphabet[p[0] >> 2];
    out += kAlphabet[(p[0] & 3) << 4];
    out += "==";
  } else if (n == 2) {
    const uint32_t w = (uint32_t{p[0]} << 8) | p[1];
    out += kAlphabet[w >> 10];
    out += kAlphabet[(w >> 4) & 63];
    out += kAlphabet[(w & 15) << 2];
    out += '=';
  }
}

std::optional<std::string> decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  const size_t data_chars = text.size() - padding;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t bits = 0;
  int pending = 0;
  for (size_t i = 0; i < data_chars; ++i) {
    const uint8_t v = kDecode[static_cast<uint8_t>(text[i])];
    if (v == kInvalid) return std::nullopt;  // "=" inside the data included
    bits = (bits << 6) | v;
    pending += 6;
    // A byte is emitted once eight bits are pending; "/w==" gives 63 then 48, bits 4080, byte 4080
    // >> 4 = 255, and four leftover bits that must be zero, so "/x==" is refused.
    if (pending >= 8) {
      pending -= 8;
      out += static_cast<char>((bits >> pending) & 0xFF);
    }
  }
  // Canonical form: the bits left over carry no data and must be zero.
  if ((bits & ((1u << pending) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace agent::continuation_base64

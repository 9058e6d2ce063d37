#include "lib/rand/unstructured.hpp"

#include <bit>

namespace rng {

namespace {

// Length of the longest prefix of p[0..n) that is well-formed UTF-8 (no
// overlong forms, no surrogates, nothing above U+10FFFF); a sequence cut off
// by the end is not part of it.
size_t valid_utf8_prefix(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i < n) {
    const uint8_t b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return i;
    }
    if (n - i < len) return i;
    if (p[i + 1] < lo || p[i + 1] > hi) return i;
    for (size_t k = 2; k < len; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return i;
    }
    i += len;
  }
  return i;
}

}  // namespace

std::string_view error_text(BuildError e) {
  switch (e) {
    case BuildError::kNotEnoughData:
      return "There is not enough underlying raw data to construct an arbitrary instance";
  }
  return "Unknown random construction error";
}

uint64_t Unstructured::take_le(size_t n) {
  const size_t k = n < remaining() ? n : remaining();
  uint64_t v = 0;
  for (size_t i = 0; i < k; ++i) v |= static_cast<uint64_t>(data_[front_ + i]) << (8 * i);
  front_ += k;
  return v;
}

float Unstructured::f32() { return std::bit_cast<float>(u32()); }

std::string Unstructured::string() {
  const size_t r = remaining();
  if (r == 0) return {};
  if (r == 1) {
    ++front_;
    return {};
  }
  size_t len;
  if (r <= 256) {
    len = data_[--back_] % r;
  } else if (r <= 65537) {
    const size_t b1 = data_[back_ - 2], b2 = data_[back_ - 1];
    back_ -= 2;
    if (r == 257) {
      len = b1;
    } else if (r == 65537) {
      len = 256 * b1 + b2;
    } else {
      len = (256 * b1 + b2) % (r - 1);
    }
  } else {
    uint64_t v = 0;
    for (size_t i = back_ - 4; i < back_; ++i) v = v << 8 | data_[i];
    back_ -= 4;
    len = static_cast<size_t>(v % (r - 3));
  }
  // len <= remaining() here: each branch leaves at least len bytes.
  const size_t take = valid_utf8_prefix(data_.data() + front_, len);
  std::string out(reinterpret_cast<const char*>(data_.data() + front_), take);
  front_ += take;
  return out;
}

}  // namespace rng

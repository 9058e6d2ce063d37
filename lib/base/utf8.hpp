// UTF-8: encoding code points, and decoding and checking text.
//
// Well-formed UTF-8 is that of RFC 3629: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF. Every reader of text in the system
// (JSON, JMESPath, Starlark) checks and encodes through these functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base::utf8 {

inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

inline bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
inline bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// A code point that UTF-8 may encode.
inline bool is_scalar_value(char32_t c) { return c <= kMaxCodePoint && !is_surrogate(c); }
inline bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Appends the encoding of `c`. Requires: c <= kMaxCodePoint.
void append(char32_t c, std::string& out);

// Length of the well-formed sequence that starts at p, a byte >= 0x80, or 0
// when none does. Inline: string scanners call it for every non-ASCII
// character.
inline size_t sequence_length(const unsigned char* p, const unsigned char* end) {
  auto in = [](unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; };
  const unsigned char lead = p[0];
  const size_t avail = static_cast<size_t>(end - p);
  if (in(lead, 0xC2, 0xDF)) return avail >= 2 && in(p[1], 0x80, 0xBF) ? 2 : 0;
  if (in(lead, 0xE0, 0xEF)) {
    if (avail < 3) return 0;
    const unsigned char lo = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = lead == 0xED ? 0x9F : 0xBF;
    return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) ? 3 : 0;
  }
  if (in(lead, 0xF0, 0xF4)) {
    if (avail < 4) return 0;
    const unsigned char lo = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = lead == 0xF4 ? 0x8F : 0xBF;
    return in(p[1], lo, hi) && in(p[2], 0x80, 0xBF) && in(p[3], 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

// Offset of the first byte of `s` that is not part of well-formed UTF-8, or
// npos.
size_t first_invalid(std::string_view s);

// Number of code points: bytes that are no continuation byte.
size_t count(std::string_view s);

// Decodes the code point that starts at s[i] and moves i past it. A byte
// that does not start a sequence of the length its lead announces decodes
// as itself, alone, so that any bytes can be walked.
char32_t decode(std::string_view s, size_t& i);

}  // namespace base::utf8

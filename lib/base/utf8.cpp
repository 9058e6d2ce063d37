/*
 * Encodes code points as UTF-8, finds the first ill-formed byte, counts code points and decodes
 * one code point at a time. first_invalid relies on sequence_length for the strict checks, while
 * decode checks only the lead byte and the continuation bit patterns.
 */
#include "lib/base/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace base::utf8 {

// The thresholds pick one to four bytes; for example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
void append(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    const char b[] = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 2);
  } else if (c < 0x10000) {
    const char b[] = {static_cast<char>(0xE0 | (c >> 12)),
                      static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                      static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 3);
  } else {
    const char b[] = {
        static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(b, 4);
  }
}

size_t first_invalid(std::string_view s) {
  const auto* begin = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = begin + s.size();
  for (const unsigned char* p = begin; p != end;) {
    if (*p < 0x80) {
      ++p;
      // ASCII runs, the bulk of most texts, are passed over eight bytes at a
      // time.
      while (end - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        // Any byte with its top bit set ends the fast run; the outer loop then checks that byte on
        // its own.
        if (w & 0x8080808080808080ull) break;
        p += 8;
      }
      continue;
    }
    const size_t n = sequence_length(p, end);
    if (n == 0) return static_cast<size_t>(p - begin);
    p += n;
  }
  return std::string_view::npos;
}

size_t count(std::string_view s) {
  // A plain byte loop: the compiler vectorises it, many bytes at a time.
  size_t n = 0;
  for (char c : s) n += !is_continuation(static_cast<unsigned char>(c));
  return n;
}

char32_t decode(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  // n is the number of continuation bytes the lead announces; a lone continuation byte (0x80 to
  // 0xBF) gives 0.
  int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (n == 0 || i + n >= s.size()) {
    ++i;
    return c;
  }
  // 0x3F >> n keeps the lead's payload bits: five for a two-byte lead, four for three bytes, three
  // for four.
  char32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if (!is_continuation(d)) {
      ++i;
      return c;
    }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += n + 1;
  return cp;
}

}  // namespace base::utf8

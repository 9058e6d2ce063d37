#include "lib/base/escape.hpp"

#include "lib/base/utf8.hpp"

namespace base::escape {

// The length is checked before any digit is read, so a short buffer never reads past end. Digits
// accumulate most significant first: "00e9" gives 0, 0, 14, then 14 * 16 + 9 = 233.
bool read_hex(const unsigned char* p, const unsigned char* end, int n, uint32_t& value) {
  if (end - p < n) return false;
  value = 0;
  for (int i = 0; i < n; ++i) {
    const int h = hex_digit(p[i]);
    if (h < 0) return false;
    value = value * 16 + static_cast<uint32_t>(h);
  }
  return true;
}

UnicodeEscape read_json_unicode(const unsigned char*& p, const unsigned char* end, char32_t& cp) {
  uint32_t high;
  // A low surrogate cannot start a pair, so finding one first is refused.
  if (!read_hex(p + 2, end, 4, high)) return UnicodeEscape::kBadHex;
  if (utf8::is_low_surrogate(high)) return UnicodeEscape::kLoneSurrogate;
  // Any value outside the surrogate ranges is a whole code point, and the escape is six bytes
  // long.
  if (!utf8::is_high_surrogate(high)) {
    cp = high;
    p += 6;
    return UnicodeEscape::kOk;
  }
  const unsigned char* low_at = p + 6;
  // A high surrogate must be followed at once by a backslash and 'u'. Anything else, including the
  // end of input, leaves it lone.
  if (end - low_at < 2 || low_at[0] != '\\' || low_at[1] != 'u') {
    return UnicodeEscape::kLoneSurrogate;
  }
  uint32_t low;
  if (!read_hex(low_at + 2, end, 4, low)) return UnicodeEscape::kBadHex;
  if (!utf8::is_low_surrogate(low)) return UnicodeEscape::kLoneSurrogate;
  cp = 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
  p += 12;
  return UnicodeEscape::kOk;
}

}  // namespace base::escape

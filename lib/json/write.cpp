#include "lib/json/write.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lib/base/fault.hpp"

namespace json {
namespace {

// For each byte, 0 when it is written unchanged, otherwise the character that
// follows the backslash ('u' for the \u00xx form).
constexpr std::array<char, 256> kEscape = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}();

constexpr char kHexDigits[] = "0123456789abcdef";

template <class Int>
void write_integer(Int i, TextOut& out) {
  char* at = out.room(24);
  auto [ptr, ec] = std::to_chars(at, at + 24, i);
  if (ec != std::errc()) QUORUM_FAULT("to_chars failed on an integer");
  out.commit(ptr);
}

}  // namespace

void TextOut::grow(size_t n) {
  // Doubling, and from 16 MiB on half again: a text of hundreds of MiB then
  // leaves at most half its size unused beyond it, not as much again, to be
  // zero-filled and faulted in.
  constexpr size_t kLarge = size_t{16} << 20;
  size_t want = out_.size() < kLarge ? out_.size() * 2 : out_.size() + out_.size() / 2;
  if (want < len_ + n) want = len_ + n;
  if (want < 256) want = 256;
  // A reused buffer already holds room: take up to 4 KiB of it at once
  // rather than filling it in several steps.
  constexpr size_t kReusedStep = 4096;
  if (want < out_.capacity()) want = std::min(out_.capacity(), std::max(want, kReusedStep));
  out_.resize(want);
}

void write_null(std::string& out) { out += "null"; }

void write_bool(bool b, std::string& out) { out += b ? "true" : "false"; }

void write_i64(int64_t i, std::string& out) {
  TextOut t(out);
  write_i64(i, t);
}
void write_u64(uint64_t u, std::string& out) {
  TextOut t(out);
  write_u64(u, t);
}
void write_f64(double d, std::string& out) {
  TextOut t(out);
  write_f64(d, t);
}
void write_string(std::string_view s, std::string& out) {
  TextOut t(out);
  write_string(s, t);
}
void write_compact(const Value& v, std::string& out) {
  TextOut t(out);
  write_compact(v, t);
}

void write_i64(int64_t i, TextOut& out) { write_integer(i, out); }

void write_u64(uint64_t u, TextOut& out) { write_integer(u, out); }

namespace {

// The shortest round-trip digits of a float and the decimal exponent of the
// first: the value is 0.d1d2...dn * 10^(e + 1).
struct Digits {
  char text[20];
  int n = 0;
  int e = 0;
};

constexpr double kExactPowersOf10[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                       1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// The digits of `d` (positive, finite) when it is m / 10^k for some k <= 17
// and m < 2^50, found without the general conversion; false otherwise.
//
// Why the first such (m, k) found is the shortest round-trip form: below
// 2^50 the values that read back as `d` span at most a quarter unit of
// m at any k (a float's spacing is at most 2^-52 of it), so at most one m
// fits a given k, and it is the integer nearest d * 10^k (computed, that
// product is off by at most 2^-53 of itself). m / 10^k, both exact and
// divided with correct rounding, is what reading the decimal m * 10^-k
// gives, so the test is exact. A fitting m at a smaller k has fewer
// significant digits, so the search from k = 0 up meets the shortest form
// first, and an integral `d` (k = 0) is its own shortest form once its
// trailing zeros are dropped.
bool short_decimal(double d, Digits& out) {
  constexpr double kLimit = 0x1p50;
  for (int k = 0; k <= 17; ++k) {
    const double p = d * kExactPowersOf10[k];
    if (p >= kLimit) return false;
    const double m = std::nearbyint(p);
    if (m == 0 || std::fabs(p - m) > p * 0x1p-51) continue;
    if (m / kExactPowersOf10[k] != d) continue;
    auto digits = static_cast<uint64_t>(m);
    char reversed[20];
    int count = 0;
    while (digits != 0) {
      reversed[count++] = static_cast<char>('0' + digits % 10);
      digits /= 10;
    }
    out.e = count - 1 - k;
    int first = 0;
    while (first < count - 1 && reversed[first] == '0') ++first;
    out.n = count - first;
    for (int i = 0; i < out.n; ++i) out.text[i] = reversed[count - 1 - i];
    return true;
  }
  return false;
}

// The digits of `d` (positive, finite) through the shortest scientific form
// "d[.ddd]e(+|-)XX".
Digits general_digits(double d) {
  Digits out;
  char buf[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  if (ec != std::errc()) QUORUM_FAULT("to_chars failed on a float");
  const char* p = buf;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') out.text[out.n++] = *p;
  }
  if (p == end || out.n == 0 || out.n > 17) QUORUM_FAULT("unexpected to_chars float form");
  ++p;  // 'e'
  const bool exp_negative = *p == '-';
  ++p;  // sign
  int e = 0;
  for (; p != end; ++p) e = e * 10 + (*p - '0');
  out.e = exp_negative ? -e : e;
  while (out.n > 1 && out.text[out.n - 1] == '0') --out.n;
  return out;
}

}  // namespace

void write_f64(double d, TextOut& out) {
  if (!std::isfinite(d)) {
    out.put("null");
    return;
  }
  // At most a sign, 17 digits, 15 zeros and ".0", or the exponent form.
  char* const at = out.room(40);
  char* q = at;
  if (std::signbit(d)) {
    *q++ = '-';
    d = -d;
  }
  if (d == 0) {
    std::memcpy(q, "0.0", 3);
    out.commit(q + 3);
    return;
  }
  Digits found;
  if (!short_decimal(d, found)) found = general_digits(d);
  const char* const digits = found.text;
  const int n = found.n;
  const int e = found.e;

  auto copy = [&q](const char* from, int count) {
    std::memcpy(q, from, static_cast<size_t>(count));
    q += count;
  };
  auto zeros = [&q](int count) {
    std::memset(q, '0', static_cast<size_t>(count));
    q += count;
  };
  if (e >= -5 && e <= 15) {
    if (e >= n - 1) {
      copy(digits, n);
      zeros(e - n + 1);
      copy(".0", 2);
    } else if (e >= 0) {
      copy(digits, e + 1);
      *q++ = '.';
      copy(digits + e + 1, n - e - 1);
    } else {
      copy("0.", 2);
      zeros(-e - 1);
      copy(digits, n);
    }
    out.commit(q);
    return;
  }
  *q++ = digits[0];
  if (n > 1) {
    *q++ = '.';
    copy(digits + 1, n - 1);
  }
  *q++ = 'e';
  *q++ = e < 0 ? '-' : '+';
  auto [exp_end, exp_ec] = std::to_chars(q, at + 40, e < 0 ? -e : e);
  if (exp_ec != std::errc()) QUORUM_FAULT("to_chars failed on an exponent");
  out.commit(exp_end);
}

namespace {

// Writes the escape of byte `c` (one with kEscape[c] != 0) at `q`; returns
// its end (two or six bytes on).
char* put_escape(unsigned char c, char* q) {
  const char esc = kEscape[c];
  q[0] = '\\';
  if (esc != 'u') {
    q[1] = esc;
    return q + 2;
  }
  q[1] = 'u';
  q[2] = '0';
  q[3] = '0';
  q[4] = kHexDigits[c >> 4];
  q[5] = kHexDigits[c & 0xF];
  return q + 6;
}

template <class Word>
Word load(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

template <class Word>
void store(char* q, Word w) {
  std::memcpy(q, &w, sizeof w);
}

#if defined(__SSE2__)
// The bytes of a block that need an escape, one bit each: below 0x20, '"'
// or '\\'.
int escape_mask(__m128i chunk) {
  const __m128i control_max = _mm_set1_epi8(0x1F);
  // x <= 0x1F unsigned exactly when max(x, 0x1F) == 0x1F.
  const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chunk, control_max), control_max);
  const __m128i quote = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(chunk, _mm_set1_epi8('\\'));
  return _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash)));
}

// Copies the n bytes at `p` (sizeof(Word) <= n <= 2 * sizeof(Word)) to `q`
// when none needs an escape: its first and last words, overlapping, tested
// as one block. False (nothing copied) otherwise.
template <class Word>
bool copy_plain_words(const char* p, size_t n, char* q) {
  const Word head = load<Word>(p);
  const Word tail = load<Word>(p + n - sizeof(Word));
  // The words in the low lanes of each half; the zero lanes above a 4-byte
  // word are not looked at.
  const __m128i block = _mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head));
  constexpr int kLanes = sizeof(Word) == 8 ? 0xFFFF : 0x0F0F;
  if ((escape_mask(block) & kLanes) != 0) return false;
  store(q, head);
  store(q + n - sizeof(Word), tail);
  return true;
}
#endif

// Writes the escaped form of [p, end) at `q`, returning its end. Requires:
// room for 6 bytes per input byte plus 16 at `q` (a block is stored whole
// before its escapes are found).
char* write_escaped(const char* p, const char* const end, char* q) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), chunk);
    const int mask = escape_mask(chunk);
    if (mask == 0) {
      p += 16;
      q += 16;
      continue;
    }
    // The bytes before the first escape are in place; go on after it.
    const int plain = __builtin_ctz(static_cast<unsigned>(mask));
    p += plain;
    q += plain;
    q = put_escape(static_cast<unsigned char>(*p++), q);
  }
  // A shorter rest (most keys and short texts) from four bytes on.
  const auto left = static_cast<size_t>(end - p);
  if (left >= 8 && copy_plain_words<uint64_t>(p, left, q)) return q + left;
  if (left >= 4 && left < 8 && copy_plain_words<uint32_t>(p, left, q)) return q + left;
#endif
  for (; p != end; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (kEscape[c] == 0) {
      *q++ = static_cast<char>(c);
    } else {
      q = put_escape(c, q);
    }
  }
  return q;
}

}  // namespace

void write_string(std::string_view s, TextOut& out) {
  // Room for the worst case (six bytes a byte) is made a bounded slice at a
  // time, so a long text never asks for six times its size at once; a text
  // within one slice (nearly all) is written with its quotes in one go.
  constexpr size_t kSlice = 4096;
  const char* p = s.data();
  const char* const end = p + s.size();
  if (s.size() <= kSlice) {
    char* q = out.room(6 * s.size() + 18);
    *q++ = '"';
    q = write_escaped(p, end, q);
    *q++ = '"';
    out.commit(q);
    return;
  }
  out.put('"');
  while (p != end) {
    const size_t n = std::min(static_cast<size_t>(end - p), kSlice);
    out.commit(write_escaped(p, p + n, out.room(6 * n + 16)));
    p += n;
  }
  out.put('"');
}

// Recursion follows the value's own depth, which its producers bound (the
// parser at kMaxDepth).
void write_compact(const Value& v, TextOut& out) {
  switch (v.kind()) {
    case Kind::kNull:
      out.put("null");
      return;
    case Kind::kBool:
      out.put(v.as_bool() ? std::string_view("true") : std::string_view("false"));
      return;
    case Kind::kI64:
      write_i64(v.as_i64(), out);
      return;
    case Kind::kU64:
      write_u64(v.as_u64(), out);
      return;
    case Kind::kF64:
      write_f64(v.as_f64(), out);
      return;
    case Kind::kString:
      write_string(v.as_string(), out);
      return;
    case Kind::kArray: {
      out.put('[');
      bool first = true;
      for (const Value& item : v.as_array()) {
        if (!first) out.put(',');
        first = false;
        write_compact(item, out);
      }
      out.put(']');
      return;
    }
    case Kind::kObject: {
      out.put('{');
      bool first = true;
      for (const Member& m : v.as_object()) {
        if (!first) out.put(',');
        first = false;
        write_string(m.first, out);
        out.put(':');
        write_compact(m.second, out);
      }
      out.put('}');
      return;
    }
  }
  QUORUM_FAULT("json::Value with an unknown kind");
}

std::string to_compact(const Value& v) {
  std::string out;
  out.reserve(128);
  write_compact(v, out);
  return out;
}

}  // namespace json

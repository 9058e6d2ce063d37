#include "lib/json/write.hpp"

#include <array>
#include <charconv>
#include <cmath>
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
  size_t want = out_.size() * 2;
  if (want < len_ + n) want = len_ + n;
  if (want < 256) want = 256;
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
  // The shortest scientific form has the round-trip digits we need:
  // "d[.ddd]e(+|-)XX". Pull out the digits and the exponent, then lay them out.
  char buf[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  if (ec != std::errc()) QUORUM_FAULT("to_chars failed on a float");
  char digits[20];
  int n = 0;
  const char* p = buf;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  if (p == end || n == 0 || n > 17) QUORUM_FAULT("unexpected to_chars float form");
  ++p;  // 'e'
  const bool exp_negative = *p == '-';
  ++p;  // sign
  int e = 0;
  for (; p != end; ++p) e = e * 10 + (*p - '0');
  if (exp_negative) e = -e;
  while (n > 1 && digits[n - 1] == '0') --n;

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
  *q++ = exp_negative ? '-' : '+';
  auto [exp_end, exp_ec] = std::to_chars(q, at + 40, exp_negative ? -e : e);
  if (exp_ec != std::errc()) QUORUM_FAULT("to_chars failed on an exponent");
  out.commit(exp_end);
}

namespace {

// Length of the run at `p` (before `end`) that needs no escape, scanned 16
// bytes at a time: a byte needs one when it is below 0x20, '"' or '\\'.
size_t plain_run(const char* p, const char* end) {
  const char* start = p;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i control_max = _mm_set1_epi8(0x1F);
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // x <= 0x1F unsigned exactly when max(x, 0x1F) == 0x1F.
    const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(chunk, control_max), control_max);
    const __m128i special = _mm_or_si128(
        control, _mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, backslash)));
    const int mask = _mm_movemask_epi8(special);
    if (mask != 0) return static_cast<size_t>(p - start) + static_cast<size_t>(__builtin_ctz(mask));
    p += 16;
  }
#endif
  while (p != end && kEscape[static_cast<unsigned char>(*p)] == 0) ++p;
  return static_cast<size_t>(p - start);
}

}  // namespace

void write_string(std::string_view s, TextOut& out) {
  out.put('"');
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p != end) {
    const size_t run = plain_run(p, end);
    out.put(std::string_view(p, run));
    p += run;
    if (p == end) break;
    const unsigned char c = static_cast<unsigned char>(*p++);
    const char esc = kEscape[c];
    if (esc == 'u') {
      const char u[6] = {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
      out.put(std::string_view(u, sizeof u));
    } else {
      const char e[2] = {'\\', esc};
      out.put(std::string_view(e, sizeof e));
    }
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

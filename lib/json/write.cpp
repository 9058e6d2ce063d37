#include "lib/json/write.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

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
void write_integer(Int i, std::string& out) {
  char buf[24];
  auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, i);
  if (ec != std::errc()) QUORUM_FAULT("to_chars failed on an integer");
  out.append(buf, ptr);
}

}  // namespace

void write_null(std::string& out) { out += "null"; }

void write_bool(bool b, std::string& out) { out += b ? "true" : "false"; }

void write_i64(int64_t i, std::string& out) { write_integer(i, out); }

void write_u64(uint64_t u, std::string& out) { write_integer(u, out); }

void write_f64(double d, std::string& out) {
  if (!std::isfinite(d)) {
    write_null(out);
    return;
  }
  if (std::signbit(d)) {
    out += '-';
    d = -d;
  }
  if (d == 0) {
    out += "0.0";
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

  if (e >= -5 && e <= 15) {
    if (e >= n - 1) {
      out.append(digits, n);
      out.append(static_cast<size_t>(e - n + 1), '0');
      out += ".0";
    } else if (e >= 0) {
      out.append(digits, e + 1);
      out += '.';
      out.append(digits + e + 1, n - e - 1);
    } else {
      out += "0.";
      out.append(static_cast<size_t>(-e - 1), '0');
      out.append(digits, n);
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, n - 1);
  }
  out += 'e';
  out += exp_negative ? '-' : '+';
  write_integer(exp_negative ? -e : e, out);
}

void write_string(std::string_view s, std::string& out) {
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p != end) {
    const char* run = p;
    while (p != end && kEscape[static_cast<unsigned char>(*p)] == 0) ++p;
    out.append(run, p);
    if (p == end) break;
    const unsigned char c = static_cast<unsigned char>(*p++);
    const char esc = kEscape[c];
    if (esc == 'u') {
      const char u[6] = {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
      out.append(u, sizeof u);
    } else {
      const char e[2] = {'\\', esc};
      out.append(e, sizeof e);
    }
  }
  out += '"';
}

// Recursion follows the value's own depth, which its producers bound (the
// parser at kMaxDepth).
void write_compact(const Value& v, std::string& out) {
  switch (v.kind()) {
    case Kind::kNull:
      write_null(out);
      return;
    case Kind::kBool:
      write_bool(v.as_bool(), out);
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
      out += '[';
      bool first = true;
      for (const Value& item : v.as_array()) {
        if (!first) out += ',';
        first = false;
        write_compact(item, out);
      }
      out += ']';
      return;
    }
    case Kind::kObject: {
      out += '{';
      bool first = true;
      for (const Member& m : v.as_object()) {
        if (!first) out += ',';
        first = false;
        write_string(m.first, out);
        out += ':';
        write_compact(m.second, out);
      }
      out += '}';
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

/*
 * Formats floats and quotes strings, always appending to the caller's std::string. format_float
 * handles NaN and infinities first and sends 'e'/'E'/'f'/'F' through snprintf at six digits. Every
 * other conversion starts from the shortest round-trip scientific form that std::to_chars gives,
 * then picks exponent or plain layout by the decimal exponent. quote_string escapes byte by byte.
 */
#include "lib/starlark/format.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace starlark {

void format_float(double d, char conv, std::string& out) {
  bool upper = conv == 'E' || conv == 'F' || conv == 'G';
  if (std::isnan(d)) {
    out += upper ? "NAN" : "nan";
    return;
  }
  if (std::isinf(d)) {
    out += d > 0 ? (upper ? "+INF" : "+inf") : (upper ? "-INF" : "-inf");
    return;
  }
  char buf[64];
  if (conv == 'e' || conv == 'E' || conv == 'f' || conv == 'F') {
    const char* fmt = conv == 'e' ? "%.6e" : conv == 'E' ? "%.6E" : "%.6f";
    int n = std::snprintf(buf, sizeof buf, fmt, d);
    // snprintf returns the length without the terminator, so n below the buffer size means the
    // whole text fit.
    if (n > 0 && static_cast<size_t>(n) < sizeof buf) {
      out.append(buf, static_cast<size_t>(n));
    } else {
      // %f of a huge value needs more room.
      std::string big(static_cast<size_t>(std::snprintf(nullptr, 0, fmt, d)) + 1, '\0');
      std::snprintf(big.data(), big.size(), fmt, d);
      big.pop_back();
      out += big;
    }
    return;
  }
  // Shortest round-trip digits, from the scientific form "d.ddde[+-]xx".
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  bool neg = sci[0] == '-';
  if (neg) sci.remove_prefix(1);
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());
  if (neg) out += '-';
  if (exp < -4 || exp >= 6) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += upper ? 'E' : 'e';
    out += exp < 0 ? '-' : '+';
    int a = exp < 0 ? -exp : exp;
    // Pads the exponent to at least two digits, so 1e6 ends in "e+06".
    if (a < 10) out += '0';
    out += std::to_string(a);
    return;
  }
  if (exp < 0) {
    out += "0.";
    // 0.0001 has exp -4: three zeros after "0.", then the digits, giving "0.0001".
    out.append(static_cast<size_t>(-exp - 1), '0');
    out += digits;
    return;
  }
  size_t int_digits = static_cast<size_t>(exp) + 1;
  if (digits.size() <= int_digits) {
    out += digits;
    out.append(int_digits - digits.size(), '0');
    out += ".0";
  } else {
    out.append(digits, 0, int_digits);
    out += '.';
    out.append(digits, int_digits);
  }
}

void quote_string(std::string_view s, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Bytes from 0x80 up are not below 0x20, so UTF-8 sequences pass through unchanged.
        if (c < 0x20 || c == 0x7F) {
          out += "\\x";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace starlark

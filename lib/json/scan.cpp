#include "lib/json/scan.hpp"

#include <array>
#include <charconv>
#include <system_error>

#include "lib/base/escape.hpp"
#include "lib/base/utf8.hpp"

namespace json {
namespace {

// ORDER ParseErrorCode
constexpr std::string_view kParseErrorMessages[] = {
    "unexpected end of input, expected value",
    "invalid literal",
    "expected value",
    "invalid number",
    "number out of range",
    "trailing characters after JSON value",
    "nesting too deep",
    "unexpected end of input, expected object key",
    "expected object key",
    "unexpected end of input, expected ':'",
    "expected ':'",
    "unexpected end of input, expected ',' or ']'",
    "expected ',' or ']'",
    "unexpected end of input, expected ',' or '}'",
    "expected ',' or '}'",
    "unterminated string",
    "control character in string",
    "invalid escape",
    "invalid \\u escape",
    "lone surrogate in \\u escape",
    "invalid UTF-8",
    "value too large",
};
static_assert(std::size(kParseErrorMessages) == static_cast<size_t>(ParseErrorCode::kLimit) + 1);

// Byte classes inside a string. Plain bytes are copied in runs; every other
// class needs a look.
enum : uint8_t { kPlain, kQuote, kBackslash, kControl, kNonAscii };

constexpr std::array<uint8_t, 256> kStringClass = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = kControl;
  for (int c = 0x80; c < 0x100; ++c) t[c] = kNonAscii;
  t['"'] = kQuote;
  t['\\'] = kBackslash;
  return t;
}();

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Decodes from p up to the first unescaped quote, leaving p on it, or up to
// the end of the text. On failure p is at the fault.
std::optional<ParseErrorCode> decode_until_quote(const unsigned char*& p, const unsigned char* end,
                                                 std::string& out) {
  const unsigned char* run = p;
  auto flush = [&] { out.append(reinterpret_cast<const char*>(run), p - run); };
  for (;;) {
    if (p == end) {
      flush();
      return std::nullopt;
    }
    switch (kStringClass[*p]) {
      case kPlain:
        ++p;
        break;
      case kQuote:
        flush();
        return std::nullopt;
      case kBackslash: {
        flush();
        if (end - p < 2) {
          p = end;
          return ParseErrorCode::kUnterminatedString;
        }
        if (p[1] == 'u') {
          char32_t cp;
          switch (base::escape::read_json_unicode(p, end, cp)) {
            case base::escape::UnicodeEscape::kOk:
              base::utf8::append(cp, out);
              break;
            case base::escape::UnicodeEscape::kBadHex:
              return ParseErrorCode::kInvalidUnicodeEscape;
            case base::escape::UnicodeEscape::kLoneSurrogate:
              return ParseErrorCode::kLoneSurrogate;
          }
        } else {
          const int byte = base::escape::kJsonEscapes[p[1]];
          if (byte < 0) return ParseErrorCode::kInvalidEscape;
          out += static_cast<char>(byte);
          p += 2;
        }
        run = p;
        break;
      }
      case kControl:
        return ParseErrorCode::kControlCharacter;
      case kNonAscii: {
        const size_t len = base::utf8::sequence_length(p, end);
        if (len == 0) return ParseErrorCode::kInvalidUtf8;
        p += len;
        break;
      }
    }
  }
}

// Whether an unescaped quote follows p.
bool quote_ahead(const unsigned char* p, const unsigned char* end) {
  for (; p < end; ++p) {
    if (*p == '\\') {
      ++p;
    } else if (*p == '"') {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string_view parse_error_message(ParseErrorCode code) {
  return kParseErrorMessages[static_cast<size_t>(code)];
}

std::optional<ParseErrorCode> scan_string(const unsigned char*& p, const unsigned char* end,
                                          std::string& out) {
  ++p;  // the opening quote
  if (auto error = decode_until_quote(p, end, out)) {
    // A string that never ends is reported as such, whatever it holds.
    if (*error != ParseErrorCode::kUnterminatedString && !quote_ahead(p, end)) {
      p = end;
      return ParseErrorCode::kUnterminatedString;
    }
    return error;
  }
  if (p == end) return ParseErrorCode::kUnterminatedString;
  ++p;  // the closing quote
  return std::nullopt;
}

std::optional<ParseErrorCode> scan_number(const unsigned char*& p, const unsigned char* end,
                                          Number& out) {
  const unsigned char* start = p;
  auto fail = [&](ParseErrorCode code) {
    p = start;
    return code;
  };
  const bool negative = *p == '-';
  if (negative) ++p;
  // Decimal exponent of the first significant digit, ignoring the exponent
  // part; only needed to tell overflow from underflow.
  int64_t magnitude = 0;
  bool seen_significant = false;
  if (p == end || !is_digit(*p)) return fail(ParseErrorCode::kInvalidNumber);
  if (*p == '0') {
    ++p;
  } else {
    while (p != end && is_digit(*p)) {
      if (seen_significant) ++magnitude;
      seen_significant = true;
      ++p;
    }
  }
  bool integer = true;
  if (p != end && *p == '.') {
    integer = false;
    ++p;
    if (p == end || !is_digit(*p)) return fail(ParseErrorCode::kInvalidNumber);
    while (p != end && is_digit(*p)) {
      if (!seen_significant) {
        --magnitude;
        seen_significant = *p != '0';
      }
      ++p;
    }
  }
  int64_t exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    integer = false;
    ++p;
    bool exp_negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
      exp_negative = *p == '-';
      ++p;
    }
    if (p == end || !is_digit(*p)) return fail(ParseErrorCode::kInvalidNumber);
    while (p != end && is_digit(*p)) {
      // Saturate: anything this large is far outside the float range.
      if (exponent < 1'000'000) exponent = exponent * 10 + (*p - '0');
      ++p;
    }
    if (exp_negative) exponent = -exponent;
  }
  const char* first = reinterpret_cast<const char*>(start);
  const char* last = reinterpret_cast<const char*>(p);
  if (integer) {
    if (negative) {
      int64_t i;
      auto [ptr, ec] = std::from_chars(first, last, i);
      if (ec == std::errc() && ptr == last) {
        // "-0" is the integer zero, which is not negative: held unsigned
        // like "0", so that writing and reading it again keeps its kind.
        if (i == 0) {
          out.kind = Number::Kind::kU64;
          out.u = 0;
        } else {
          out.kind = Number::Kind::kI64;
          out.i = i;
        }
        return std::nullopt;
      }
    } else {
      uint64_t u;
      auto [ptr, ec] = std::from_chars(first, last, u);
      if (ec == std::errc() && ptr == last) {
        out.kind = Number::Kind::kU64;
        out.u = u;
        return std::nullopt;
      }
    }
    // Too large for 64 bits: falls through to a float.
  }
  double d;
  auto [ptr, ec] = std::from_chars(first, last, d);
  if (ec == std::errc::result_out_of_range) {
    if (magnitude + exponent > 0) return fail(ParseErrorCode::kNumberOutOfRange);
    // Too small for the smallest subnormal: rounds to a zero of its sign.
    d = negative ? -0.0 : 0.0;
  } else if (ec != std::errc() || ptr != last) {
    return fail(ParseErrorCode::kInvalidNumber);
  }
  out.kind = Number::Kind::kF64;
  out.f = d;
  return std::nullopt;
}

std::optional<Number> parse_number(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  Number n;
  if (p == end || (*p != '-' && !is_digit(*p)) || scan_number(p, end, n) || p != end) {
    return std::nullopt;
  }
  return n;
}

std::optional<size_t> decode_string_body(std::string_view body, std::string& out) {
  const auto* begin = reinterpret_cast<const unsigned char*>(body.data());
  const auto* end = begin + body.size();
  const unsigned char* p = begin;
  if (decode_until_quote(p, end, out) || p != end) return static_cast<size_t>(p - begin);
  return std::nullopt;
}

}  // namespace json

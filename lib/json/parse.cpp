#include "lib/json/parse.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <numeric>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace json {
namespace {

// Byte classes inside a string literal. Plain bytes are copied in runs; every
// other class needs a look.
enum : uint8_t { kPlain, kQuote, kBackslash, kControl, kNonAscii };

constexpr std::array<uint8_t, 256> kStringClass = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = kControl;
  for (int c = 0x80; c < 0x100; ++c) t[c] = kNonAscii;
  t['"'] = kQuote;
  t['\\'] = kBackslash;
  return t;
}();

// Objects up to this size find duplicate keys by comparing every pair; larger
// ones sort, so that a hostile object with many keys stays O(n log n).
constexpr size_t kPairwiseDedupLimit = 16;

void append_utf8(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence at p (lead byte >= 0x80), or 0 when
// it is ill-formed: overlong forms, encoded surrogates and code points above
// U+10FFFF are all refused.
size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
  auto in = [](unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; };
  const unsigned char lead = p[0];
  const size_t avail = static_cast<size_t>(end - p);
  if (in(lead, 0xC2, 0xDF)) {
    return avail >= 2 && in(p[1], 0x80, 0xBF) ? 2 : 0;
  }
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

int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Keeps the last value of each repeated key at the position of its first
// occurrence, preserving the order of first occurrences.
void dedup_members(std::vector<Member>& members) {
  const size_t n = members.size();
  std::vector<bool> dropped(n, false);
  bool any = false;
  if (n <= kPairwiseDedupLimit) {
    for (size_t i = 1; i < n; ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (!dropped[j] && members[j].first == members[i].first) {
          members[j].second = std::move(members[i].second);
          dropped[i] = true;
          any = true;
          break;
        }
      }
    }
  } else {
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return members[a].first < members[b].first; });
    for (size_t run = 0; run < n;) {
      size_t next = run + 1;
      while (next < n && members[order[next]].first == members[order[run]].first) ++next;
      if (next - run > 1) {
        // Stable sort keeps each run in text order: the first index keeps the
        // slot, the last one supplies the value.
        members[order[run]].second = std::move(members[order[next - 1]].second);
        for (size_t k = run + 1; k < next; ++k) dropped[order[k]] = true;
        any = true;
      }
      run = next;
    }
  }
  if (!any) return;
  size_t out = 0;
  for (size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    if (out != i) members[out] = std::move(members[i]);
    ++out;
  }
  members.resize(out);
}

class Parser {
 public:
  Parser(std::string_view text, ParseOptions options)
      : begin_(reinterpret_cast<const unsigned char*>(text.data())),
        p_(begin_),
        end_(begin_ + text.size()),
        options_(options) {}

  base::Result<Value, ParseError> run() {
    skip_ws();
    Value v;
    if (!parse_value(v, 0)) return base::err(std::move(error_));
    skip_ws();
    if (p_ != end_) {
      fail("trailing characters after JSON value");
      return base::err(std::move(error_));
    }
    return v;
  }

 private:
  // Records the first error only; every caller returns false straight after.
  bool fail(const char* message) { return fail_at(message, p_); }
  bool fail_at(const char* message, const unsigned char* at) {
    error_.message = message;
    error_.offset = static_cast<size_t>(at - begin_);
    return false;
  }

  void skip_ws() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool consume_literal(std::string_view word) {
    if (static_cast<size_t>(end_ - p_) < word.size() ||
        std::string_view(reinterpret_cast<const char*>(p_), word.size()) != word) {
      return fail("invalid literal");
    }
    p_ += word.size();
    return true;
  }

  // `depth` counts the arrays and objects around the value.
  bool parse_value(Value& out, size_t depth) {
    if (p_ == end_) return fail("unexpected end of input, expected value");
    switch (*p_) {
      case 'n':
        out = Value();
        return consume_literal("null");
      case 't':
        out = Value(true);
        return consume_literal("true");
      case 'f':
        out = Value(false);
        return consume_literal("false");
      case '"': {
        std::string s;
        if (!parse_string(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case '[':
        return parse_array(out, depth + 1);
      case '{':
        return parse_object(out, depth + 1);
      default:
        if (*p_ == '-' || is_digit(*p_)) return parse_number(out);
        return fail("expected value");
    }
  }

  bool parse_array(Value& out, size_t depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    ++p_;  // '['
    Array items;
    skip_ws();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      out = Value(std::move(items));
      return true;
    }
    for (;;) {
      skip_ws();
      if (!parse_value(items.emplace_back(), depth)) return false;
      skip_ws();
      if (p_ == end_) return fail("unexpected end of input, expected ',' or ']'");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        out = Value(std::move(items));
        return true;
      }
      return fail("expected ',' or ']'");
    }
  }

  bool parse_object(Value& out, size_t depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    ++p_;  // '{'
    std::vector<Member> members;
    skip_ws();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      out = Value(Object());
      return true;
    }
    for (;;) {
      skip_ws();
      if (p_ == end_) return fail("unexpected end of input, expected object key");
      if (*p_ != '"') return fail("expected object key");
      Member& m = members.emplace_back();
      if (!parse_string(m.first)) return false;
      skip_ws();
      if (p_ == end_) return fail("unexpected end of input, expected ':'");
      if (*p_ != ':') return fail("expected ':'");
      ++p_;
      skip_ws();
      if (!parse_value(m.second, depth)) return false;
      skip_ws();
      if (p_ == end_) return fail("unexpected end of input, expected ',' or '}'");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        break;
      }
      return fail("expected ',' or '}'");
    }
    if (!options_.keep_repeated_keys) dedup_members(members);
    Object obj;
    obj.reserve(members.size());
    for (Member& m : members) obj.push_back(std::move(m.first), std::move(m.second));
    out = Value(std::move(obj));
    return true;
  }

  // Reads four hex digits after "\u"; p_ is on the 'u'.
  bool parse_hex4(uint32_t& cp) {
    const unsigned char* start = p_ - 1;
    ++p_;  // 'u'
    if (end_ - p_ < 4) return fail_at("invalid \\u escape", start);
    cp = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex_value(p_[i]);
      if (h < 0) return fail_at("invalid \\u escape", start);
      cp = cp * 16 + static_cast<uint32_t>(h);
    }
    p_ += 4;
    return true;
  }

  // p_ is on the backslash.
  bool parse_escape(std::string& out) {
    const unsigned char* start = p_;
    ++p_;
    if (p_ == end_) return fail("unterminated string");
    switch (*p_) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        uint32_t cp;
        if (!parse_hex4(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at("lone surrogate in \\u escape", start);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') {
            return fail_at("lone surrogate in \\u escape", start);
          }
          ++p_;  // '\\'; parse_hex4 steps over the 'u'
          uint32_t low;
          if (!parse_hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail_at("lone surrogate in \\u escape", start);
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(cp, out);
        return true;
      }
      default:
        return fail_at("invalid escape", start);
    }
    ++p_;
    return true;
  }

  // p_ is on the opening quote.
  bool parse_string(std::string& out) {
    ++p_;
    const unsigned char* run = p_;
    auto flush = [&] { out.append(reinterpret_cast<const char*>(run), p_ - run); };
    for (;;) {
      if (p_ == end_) return fail("unterminated string");
      switch (kStringClass[*p_]) {
        case kPlain:
          ++p_;
          break;
        case kQuote:
          flush();
          ++p_;
          return true;
        case kBackslash:
          flush();
          if (!parse_escape(out)) return false;
          run = p_;
          break;
        case kControl:
          return fail("control character in string");
        case kNonAscii: {
          const size_t len = utf8_sequence_length(p_, end_);
          if (len == 0) return fail("invalid UTF-8");
          p_ += len;
          break;
        }
      }
    }
  }

  bool parse_number(Value& out) {
    const unsigned char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    // Decimal exponent of the first significant digit, ignoring the exponent
    // part; only needed to tell overflow from underflow.
    int64_t magnitude = 0;
    bool seen_significant = false;
    if (p_ == end_ || !is_digit(*p_)) return fail_at("invalid number", start);
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && is_digit(*p_)) {
        if (seen_significant) ++magnitude;
        seen_significant = true;
        ++p_;
      }
    }
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (p_ == end_ || !is_digit(*p_)) return fail_at("invalid number", start);
      while (p_ != end_ && is_digit(*p_)) {
        if (!seen_significant) {
          --magnitude;
          seen_significant = *p_ != '0';
        }
        ++p_;
      }
    }
    int64_t exponent = 0;
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      bool exp_negative = false;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) {
        exp_negative = *p_ == '-';
        ++p_;
      }
      if (p_ == end_ || !is_digit(*p_)) return fail_at("invalid number", start);
      while (p_ != end_ && is_digit(*p_)) {
        // Saturate: anything this large is far outside the float range.
        if (exponent < 1'000'000) exponent = exponent * 10 + (*p_ - '0');
        ++p_;
      }
      if (exp_negative) exponent = -exponent;
    }
    const char* first = reinterpret_cast<const char*>(start);
    const char* last = reinterpret_cast<const char*>(p_);
    if (integer) {
      if (negative) {
        int64_t i;
        auto [ptr, ec] = std::from_chars(first, last, i);
        if (ec == std::errc() && ptr == last) {
          // "-0" is the integer zero, which is not negative: held unsigned
          // like "0", so that writing and reading it again keeps its kind.
          out = i == 0 ? Value(uint64_t{0}) : Value(i);
          return true;
        }
      } else {
        uint64_t u;
        auto [ptr, ec] = std::from_chars(first, last, u);
        if (ec == std::errc() && ptr == last) {
          out = Value(u);
          return true;
        }
      }
      // Too large for 64 bits: falls through to a float.
    }
    double d;
    auto [ptr, ec] = std::from_chars(first, last, d);
    if (ec == std::errc::result_out_of_range) {
      if (magnitude + exponent > 0) return fail_at("number out of range", start);
      // Too small for the smallest subnormal: rounds to a zero of its sign.
      d = negative ? -0.0 : 0.0;
    } else if (ec != std::errc() || ptr != last) {
      return fail_at("invalid number", start);
    }
    out = Value(d);
    return true;
  }

  const unsigned char* begin_;
  const unsigned char* p_;
  const unsigned char* end_;
  ParseOptions options_;
  ParseError error_;
};

}  // namespace

base::Result<Value, ParseError> parse(std::string_view text, ParseOptions options) {
  return Parser(text, options).run();
}

}  // namespace json

#include "lib/jmespath/literal.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace jmespath {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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

// Reads four hex digits at body[i..i+4).
std::optional<uint32_t> read_hex4(std::string_view body, size_t i) {
  if (i + 4 > body.size()) return std::nullopt;
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k) {
    int h = hex_value(body[i + k]);
    if (h < 0) return std::nullopt;
    v = v * 16 + static_cast<uint32_t>(h);
  }
  return v;
}

// Length of the JSON number at the start of `s`, or 0 when there is none.
size_t scan_number(std::string_view s, bool& is_integer) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  if (i >= s.size() || !is_digit(s[i])) return 0;
  if (s[i] == '0') {
    ++i;
  } else {
    while (i < s.size() && is_digit(s[i])) ++i;
  }
  is_integer = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (i >= s.size() || !is_digit(s[i])) return 0;
    while (i < s.size() && is_digit(s[i])) ++i;
    is_integer = false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size() || !is_digit(s[i])) return 0;
    while (i < s.size() && is_digit(s[i])) ++i;
    is_integer = false;
  }
  return i;
}

// Requires: `s` is a whole JSON number.
double number_to_f64(std::string_view s) {
  double d = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec != std::errc::result_out_of_range) return d;
  // Out of range: decide between overflow and underflow from the decimal
  // exponent of the first significant digit.
  bool negative = s[0] == '-';
  size_t i = negative ? 1 : 0;
  int64_t magnitude = 0;  // position of the first significant digit
  bool seen_point = false, seen_digit = false;
  int64_t exponent = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      seen_point = true;
    } else if (is_digit(c)) {
      if (!seen_digit && c != '0') seen_digit = true;
      if (!seen_point && seen_digit) ++magnitude;
      if (seen_point && !seen_digit) --magnitude;
    } else {
      // Exponent; clamp to avoid overflow on absurd digit counts.
      auto [p, e] =
          std::from_chars(s.data() + i + 1 + (s[i + 1] == '+'), s.data() + s.size(), exponent);
      if (e == std::errc::result_out_of_range) exponent = s[i + 1] == '-' ? -100000 : 100000;
      // Any exponent this large already decides the outcome; clamping keeps
      // the sum below from overflowing.
      exponent = std::clamp<int64_t>(exponent, -100000, 100000);
      break;
    }
  }
  bool overflow = magnitude + exponent > 0;
  double r = overflow ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -r : r;
}

Value number_value(std::string_view s, bool is_integer) {
  if (is_integer) {
    if (s[0] == '-') {
      int64_t i = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
      if (ec == std::errc()) return Value::i64(i);
    } else {
      uint64_t u = 0;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), u);
      if (ec == std::errc()) return Value::u64(u);
    }
  }
  return Value::f64(number_to_f64(s));
}

class JsonReader {
 public:
  JsonReader(std::string_view text, LiteralBudget& budget) : s_(text), budget_(budget) {}

  base::Result<Value, LiteralError> read_document() {
    skip_ws();
    QUORUM_TRY(Value v, read_value(0));
    skip_ws();
    if (i_ != s_.size()) return fail("unexpected text after the JSON value");
    return v;
  }

 private:
  [[gnu::noinline]] base::Err<LiteralError> fail(const char* message) {
    return base::err(LiteralError{message, i_, false});
  }
  [[gnu::noinline]] base::Err<LiteralError> out_of_budget() {
    return base::err(LiteralError{{}, i_, true});
  }

  // Spends one value (and `bytes` of text) of the budget; false once spent.
  bool spend(uint64_t bytes) {
    if (budget_.nodes == 0 || bytes > budget_.bytes) return false;
    --budget_.nodes;
    budget_.bytes -= bytes;
    return budget_.meter == nullptr || budget_.meter->items(1);
  }

  void skip_ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }

  bool consume(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  // The recursion runs through read_value, read_array and read_object only;
  // scalars and failures are read out of line, so that the recursive frames
  // stay small (with AddressSanitizer too, which gives every temporary its
  // own slot) and kMaxLiteralDepth levels fit a 1 MiB stack.
  base::Result<Value, LiteralError> read_value(size_t depth) {
    if (i_ >= s_.size()) return fail("expected a JSON value");
    if (!spend(0)) return out_of_budget();
    switch (s_[i_]) {
      case '[':
        return read_array(depth);
      case '{':
        return read_object(depth);
      default:
        return read_scalar();
    }
  }

  [[gnu::noinline]] base::Result<Value, LiteralError> read_scalar() {
    switch (s_[i_]) {
      case 'n':
        if (consume("null")) return Value();
        break;
      case 't':
        if (consume("true")) return Value::boolean(true);
        break;
      case 'f':
        if (consume("false")) return Value::boolean(false);
        break;
      case '"': {
        std::string out;
        QUORUM_CHECK(read_string(out));
        return Value::string(std::move(out));
      }
      default: {
        bool is_integer = false;
        size_t n = scan_number(s_.substr(i_), is_integer);
        if (n == 0) break;
        Value v = number_value(s_.substr(i_, n), is_integer);
        i_ += n;
        return v;
      }
    }
    return fail("expected a JSON value");
  }

  base::Result<base::Unit, LiteralError> read_string(std::string& out) {
    size_t start = ++i_;  // after the opening quote
    while (i_ < s_.size() && s_[i_] != '"') {
      if (s_[i_] == '\\') ++i_;
      ++i_;
    }
    if (i_ >= s_.size()) {
      i_ = start - 1;
      return fail("unterminated string");
    }
    const size_t before = out.size();
    if (auto bad = decode_json_string(s_.substr(start, i_ - start), out)) {
      i_ = start + *bad;
      return fail("invalid string");
    }
    if (out.size() - before > budget_.bytes) return out_of_budget();
    budget_.bytes -= out.size() - before;
    ++i_;  // the closing quote
    return base::Unit{};
  }

  base::Result<Value, LiteralError> read_array(size_t depth) {
    if (depth >= kMaxLiteralDepth) return fail("literal nested too deeply");
    ++i_;
    Array items;
    skip_ws();
    if (i_ < s_.size() && s_[i_] == ']') {
      ++i_;
      return Value::array(std::move(items));
    }
    for (;;) {
      skip_ws();
      QUORUM_TRY(Value v, read_value(depth + 1));
      items.push_back(std::move(v));
      skip_ws();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == ']') {
        ++i_;
        return Value::array(std::move(items));
      }
      return fail("expected ',' or ']'");
    }
  }

  base::Result<Value, LiteralError> read_object(size_t depth) {
    if (depth >= kMaxLiteralDepth) return fail("literal nested too deeply");
    ++i_;
    Members members;
    skip_ws();
    if (i_ < s_.size() && s_[i_] == '}') {
      ++i_;
      return Value::object(std::move(members));
    }
    for (;;) {
      skip_ws();
      if (i_ >= s_.size() || s_[i_] != '"') return fail("expected a string key");
      std::string key;
      QUORUM_CHECK(read_string(key));
      skip_ws();
      if (i_ >= s_.size() || s_[i_] != ':') return fail("expected ':'");
      ++i_;
      skip_ws();
      QUORUM_TRY(Value v, read_value(depth + 1));
      members.push_back(Member{std::move(key), std::move(v)});
      skip_ws();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == '}') {
        ++i_;
        return Value::object(std::move(members));
      }
      return fail("expected ',' or '}'");
    }
  }

  std::string_view s_;
  LiteralBudget& budget_;
  size_t i_ = 0;
};

}  // namespace

std::optional<size_t> decode_json_string(std::string_view body, std::string& out) {
  out.reserve(out.size() + body.size());
  for (size_t i = 0; i < body.size();) {
    char c = body[i];
    if (static_cast<unsigned char>(c) < 0x20) return i;
    if (c != '\\') {
      // Copy a run of plain bytes at once.
      size_t j = i + 1;
      while (j < body.size() && body[j] != '\\' && static_cast<unsigned char>(body[j]) >= 0x20) ++j;
      out.append(body, i, j - i);
      i = j;
      continue;
    }
    if (i + 1 >= body.size()) return i;
    char e = body[i + 1];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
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
        auto hi = read_hex4(body, i + 2);
        if (!hi) return i;
        uint32_t cp = *hi;
        size_t len = 6;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate must be followed by an escaped low surrogate.
          if (i + 8 > body.size() || body[i + 6] != '\\' || body[i + 7] != 'u') return i;
          auto lo = read_hex4(body, i + 8);
          if (!lo || *lo < 0xDC00 || *lo > 0xDFFF) return i;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
          len = 12;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          return i;
        }
        append_utf8(cp, out);
        i += len;
        continue;
      }
      default:
        return i;
    }
    i += 2;
  }
  return std::nullopt;
}

base::Result<Value, LiteralError> parse_json(std::string_view text, LiteralBudget& budget) {
  return JsonReader(text, budget).read_document();
}

std::optional<Value> parse_json_number(std::string_view text) {
  bool is_integer = false;
  size_t n = scan_number(text, is_integer);
  if (n == 0 || n != text.size()) return std::nullopt;
  return number_value(text, is_integer);
}

}  // namespace jmespath

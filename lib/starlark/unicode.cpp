#include "lib/starlark/unicode.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "lib/base/utf8.hpp"

namespace starlark::unicode {
namespace {

struct Range {
  char32_t lo, hi;
};
struct Mapping {
  char32_t from, to;
};
// A mapping to two or three code points (a 0 ends a shorter one).
struct Expansion {
  char32_t from;
  char32_t to[3];
};

#include "lib/starlark/unicode_tables.inc"

template <size_t N>
bool in(const Range (&table)[N], char32_t c) {
  auto it = std::upper_bound(std::begin(table), std::end(table), c,
                             [](char32_t v, const Range& r) { return v < r.lo; });
  if (it == std::begin(table)) return false;
  --it;
  return c <= it->hi;
}

template <size_t N>
char32_t map(const Mapping (&table)[N], char32_t c) {
  auto it = std::lower_bound(std::begin(table), std::end(table), c,
                             [](const Mapping& m, char32_t v) { return m.from < v; });
  return it != std::end(table) && it->from == c ? it->to : c;
}

// The full mapping of c: the one-code-point table, else the expansions.
template <size_t N, size_t M>
void append_mapping(const Mapping (&simple)[N], const Expansion (&expansions)[M], char32_t c,
                    std::string& out) {
  char32_t r = map(simple, c);
  if (r == c) {
    auto it = std::lower_bound(std::begin(expansions), std::end(expansions), c,
                               [](const Expansion& e, char32_t v) { return e.from < v; });
    if (it != std::end(expansions) && it->from == c) {
      for (char32_t to : it->to) {
        if (to != 0) base::utf8::append(to, out);
      }
      return;
    }
  }
  base::utf8::append(r, out);
}

bool is_case_ignorable(char32_t c) { return in(kCaseIgnorable, c); }

// The code point that ends just before byte i; i moves to its start.
char32_t decode_before(std::string_view s, size_t& i) {
  size_t start = i - 1;
  while (start > 0 && base::utf8::is_continuation(static_cast<unsigned char>(s[start]))) --start;
  size_t j = start;
  char32_t c = base::utf8::decode(s, j);
  i = start;
  return c;
}

// Whether the capital sigma at bytes [at, next) of s ends a word.
bool final_sigma(std::string_view s, size_t at, size_t next) {
  char32_t c = 0;
  bool found = false;
  for (size_t i = at; i > 0 && !found;) {
    c = decode_before(s, i);
    found = !is_case_ignorable(c);
  }
  if (!found || !is_cased(c)) return false;
  for (size_t i = next; i < s.size();) {
    c = base::utf8::decode(s, i);
    if (!is_case_ignorable(c)) return !is_cased(c);
  }
  return true;
}

}  // namespace

size_t offset_of(std::string_view s, size_t index) {
  size_t i = 0;
  // Whole words while the code point lies beyond them; each byte that is not
  // a continuation byte starts a code point.
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    uint64_t cont = (w & 0x8080808080808080ull) & ~((w << 1) & 0x8080808080808080ull);
    // The flags summed by one multiplication: a popcount would be a library
    // call for the CPUs the build targets.
    size_t starts = 8 - static_cast<size_t>(((cont >> 7) * 0x0101010101010101ull) >> 56);
    if (starts > index) break;
    index -= starts;
  }
  while (i < s.size()) {
    if (!base::utf8::is_continuation(static_cast<unsigned char>(s[i]))) {
      if (index == 0) return i;
      --index;
    }
    ++i;
  }
  return s.size();
}

bool is_letter(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return in(kLetters, c);
}
bool is_digit(char32_t c) {
  if (c < 0x80) return c >= '0' && c <= '9';
  return in(kDigits, c);
}
bool is_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return in(kSpaces, c);
}
bool is_upper(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return in(kUpper, c);
}
bool is_lower(char32_t c) {
  if (c < 0x80) return c >= 'a' && c <= 'z';
  return in(kLower, c);
}
bool is_title(char32_t c) { return c >= 0x80 && in(kTitle, c); }
bool is_cased(char32_t c) {
  if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
  return in(kCased, c);
}

void append_upper(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return;
  }
  append_mapping(kToUpper, kUpperExpansions, c, out);
}
void append_title(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return;
  }
  append_mapping(kToTitle, kTitleExpansions, c, out);
}
void append_lower(std::string_view s, size_t at, size_t next, std::string& out) {
  size_t i = at;
  char32_t c = base::utf8::decode(s, i);
  if (c < 0x80) {
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return;
  }
  if (c == 0x3A3 && final_sigma(s, at, next)) {
    base::utf8::append(0x3C2, out);
    return;
  }
  append_mapping(kToLower, kLowerExpansions, c, out);
}

}  // namespace starlark::unicode

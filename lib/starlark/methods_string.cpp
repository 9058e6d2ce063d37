// Methods of the string type. Indices count code points.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lib/base/substring.hpp"
#include "lib/base/utf8.hpp"
#include "lib/starlark/bigint.hpp"
#include "lib/starlark/library.hpp"
#include "lib/starlark/methods.hpp"
#include "lib/starlark/operators.hpp"
#include "lib/starlark/unicode.hpp"
#include "lib/starlark/value_ops.hpp"

namespace starlark {
namespace {

using base::Searcher;
// The searcher's not-found value; the std::string_view::npos comparisons below assume the two are
// equal.
constexpr size_t npos = Searcher::npos;

// Work charges: searching by the bytes passed over (charge_search) plus a
// step for each search started, comparing by the bytes read
// (charge_bytes); loops that decode and classify code points cost
// kDecodedItems items per byte they decode, and case mappings of text that
// is not ASCII a step per byte (a table search per code point).
constexpr uint64_t kSearchStartBytes = 16;
constexpr uint64_t kDecodedItems = 2;
constexpr uint64_t kMappedItems = 4;

// ASCII text decodes without a call, at one item per byte.
bool charge_decoded(Thread& t, const StringObj* s, size_t bytes) {
  // A 10-byte ASCII string charges 10 items; a 10-byte non-ASCII one charges 20.
  return t.charge_items(s->ascii() ? bytes : bytes * kDecodedItems);
}

// The case classes, ASCII without a call.
bool upper_cp(char32_t c) { return c < 0x80 ? c >= 'A' && c <= 'Z' : unicode::is_upper(c); }
bool lower_cp(char32_t c) { return c < 0x80 ? c >= 'a' && c <= 'z' : unicode::is_lower(c); }
// No ASCII code point is titlecase, so only code points from 0x80 up are tested.
bool title_cp(char32_t c) { return c >= 0x80 && unicode::is_title(c); }

// The code point at s[i]; i moves past it.
char32_t next_code_point(std::string_view s, size_t& i) {
  // Requires i < s.size(); ASCII bytes skip the decoder call.
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  return base::utf8::decode(s, i);
}

// The byte range of code points [from, to) of s.
std::pair<size_t, size_t> byte_range(const StringObj* s, int64_t from, int64_t to) {
  // For ASCII text, code point indices are byte offsets. Otherwise offset_of walks from the start
  // to `from`, then from there over to - from code points; for "héllo" (é has two bytes) and the
  // range [1, 3), a = 1 and b = 1 + 3 = 4.
  if (s->ascii()) return {static_cast<size_t>(from), static_cast<size_t>(to)};
  size_t a = unicode::offset_of(s->view(), static_cast<size_t>(from));
  size_t b = a + unicode::offset_of(s->view().substr(a), static_cast<size_t>(to - from));
  return {a, b};
}

// The code point index of a byte offset; counting is charged by the bytes
// it reads. -1 (error recorded) past the step limit.
int64_t code_points_before(Thread& t, const StringObj* s, size_t byte) {
  // A non-ASCII count reads the bytes before the offset and charges them first.
  if (s->ascii()) return static_cast<int64_t>(byte);
  if (!t.charge_bytes(byte)) return -1;
  return static_cast<int64_t>(base::utf8::count(s->view().substr(0, byte)));
}

// One search of a searcher made for `needle`, charged by the bytes of the
// text it passes over.
size_t find_from(Thread& t, const Searcher& searcher, std::string_view needle,
                 std::string_view text, size_t from, bool& ok) {
  // Charges the bytes from `from` to the end of the match, or to the end of the text when nothing
  // is found, plus kSearchStartBytes. In 100 bytes, a 3-byte needle found at 10 from 0 charges 13
  // + 16 = 29; not found, it charges 116.
  size_t pos = searcher.find(text, from);
  ok =
      t.charge_search((pos == npos ? text.size() : pos + needle.size()) - from + kSearchStartBytes);
  return pos;
}
size_t rfind_before(Thread& t, const Searcher& searcher, std::string_view text, size_t end,
                    bool& ok) {
  size_t pos = searcher.rfind(text, end);
  // A match at 90 with end at 100 charges 10 + 16 = 26; no match charges all of end plus 16.
  ok = t.charge_search((pos == npos ? end : end - pos) + kSearchStartBytes);
  return pos;
}

// t.check turns a failed allocation into an error value with the error recorded.
Value str_value(Thread& t, std::string_view s) { return t.check(t.heap().string(s)); }

// S[start:end] of a method's optional start and end slots.
bool sub_range(Thread& t, Value self, Value start, Value end, size_t& a, size_t& b) {
  // clamp_range gives code point indices. An inverted range becomes empty at `from`, so
  // "abc".find("x", 2, 1) searches nothing and returns -1.
  const StringObj* s = self.as_string();
  int64_t from, to;
  if (!clamp_range(t, start, end, s->length, from, to)) return false;
  if (to < from) to = from;
  auto r = byte_range(s, from, to);
  a = r.first;
  b = r.second;
  // Finding the code points' bytes read the string up to the end of the range.
  return s->ascii() || t.charge_bytes(b);
}

// Case conversion: f(s, at, next, c, out) appends the mapping of the code
// point c at bytes [at, next) of s. A mapping may be longer than its code
// point (up to three times the bytes), so the text made is checked against
// the heap budget as it grows.
//
// ASCII text maps byte by byte through `ascii(s, out)`, which appends the
// whole mapping of s at once.
template <class F, class A>
Value map_chars(Thread& t, Value self, F f, A ascii) {
  // An ASCII result has as many code points as bytes, so its length is passed straight to the
  // heap. Non-ASCII text is charged kMappedItems per byte before any work, and the output is
  // checked against the heap every time it grows 4096 bytes past the last check, so an oversized
  // result is refused while it is still being built.
  std::string_view s = self.str();
  std::string out;
  out.reserve(s.size());
  if (self.as_string()->ascii()) {
    if (!t.charge_items(s.size())) return Value::error();
    ascii(s, out);
    return t.check(t.heap().string(out, static_cast<uint32_t>(out.size())));
  }
  if (!t.charge_items(s.size() * kMappedItems)) return Value::error();
  size_t checked = s.size();
  for (size_t i = 0; i < s.size();) {
    size_t at = i;
    char32_t c = next_code_point(s, i);
    f(s, at, i, c, out);
    if (out.size() > checked + 4096) {
      if (!t.heap().fits(out.size())) return t.fail_memory();
      checked = out.size();
    }
  }
  return str_value(t, out);
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
// OR with 0x20 folds 'A'..'Z' onto 'a'..'z' (0x41 becomes 0x61), while neighbours such as '@'
// (0x40 becomes 0x60) stay outside the range.
bool ascii_cased(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// Uppercases the first code point and lowercases the rest; the ASCII path detects the first byte
// by out.empty(). For example, "hELLO" becomes "Hello".
Value m_capitalize(Thread& t, Value self, const Value*, const Args&) {
  return map_chars(
      t, self,
      [](std::string_view s, size_t at, size_t next, char32_t c, std::string& out) {
        if (at == 0) {
          unicode::append_upper(c, out);
        } else {
          unicode::append_lower(s, at, next, out);
        }
      },
      [](std::string_view s, std::string& out) {
        for (char c : s) out += out.empty() ? ascii_upper(c) : ascii_lower(c);
      });
}

// Lowercasing gets the code point's bytes [at, next) of s, while uppercasing gets only the code
// point c.
Value m_lower(Thread& t, Value self, const Value*, const Args&) {
  return map_chars(
      t, self,
      [](std::string_view s, size_t at, size_t next, char32_t, std::string& out) {
        unicode::append_lower(s, at, next, out);
      },
      [](std::string_view s, std::string& out) {
        for (char c : s) out += ascii_lower(c);
      });
}
Value m_upper(Thread& t, Value self, const Value*, const Args&) {
  return map_chars(
      t, self,
      [](std::string_view, size_t, size_t, char32_t c, std::string& out) {
        unicode::append_upper(c, out);
      },
      [](std::string_view s, std::string& out) {
        for (char c : s) out += ascii_upper(c);
      });
}
// A word starts at each cased code point that follows one that is not.
Value m_title(Thread& t, Value self, const Value*, const Args&) {
  // prev_cased is shared by reference with both lambdas; only one of them runs in a call. Digits
  // are not cased, so "hello wORLD" becomes "Hello World" and "x1y" becomes "X1Y".
  bool prev_cased = false;
  return map_chars(
      t, self,
      [&](std::string_view s, size_t at, size_t next, char32_t c, std::string& out) {
        if (prev_cased) {
          unicode::append_lower(s, at, next, out);
        } else {
          unicode::append_title(c, out);
        }
        prev_cased = unicode::is_cased(c);
      },
      [&](std::string_view s, std::string& out) {
        for (char c : s) {
          out += prev_cased ? ascii_lower(c) : ascii_upper(c);
          prev_cased = ascii_cased(c);
        }
      });
}

// An empty sub counts the gaps between code points: "abc".count("") is 4. Each search resumes
// after the previous match, so matches do not overlap: "aaaa".count("aa") is 2.
Value m_count(Thread& t, Value self, const Value* s, const Args&) {
  std::string_view sub;
  if (!arg_string(t, s[0], "sub", sub)) return Value::error();
  size_t a, b;
  if (!sub_range(t, self, s[1], s[2], a, b)) return Value::error();
  std::string_view text = self.str().substr(a, b - a);
  if (sub.empty()) {
    if (!t.charge_bytes(text.size())) return Value::error();
    return Value::small_int(static_cast<int64_t>(base::utf8::count(text)) + 1);
  }
  Searcher searcher(sub, Searcher::Direction::kForward);
  int64_t n = 0;
  bool ok = true;
  for (size_t pos = find_from(t, searcher, sub, text, 0, ok); ok && pos != npos;
       pos = find_from(t, searcher, sub, text, pos + sub.size(), ok))
    ++n;
  if (!ok) return Value::error();
  return Value::small_int(n);
}

// An iterable view of the string: its items are made as it is iterated.
Value m_elems(Thread&, Value self, const Value*, const Args&) {
  // Nothing is copied: the value only retags the same StringObj.
  return Value::object(Tag::kStringElems, self.as_string());
}

// startswith / endswith with a string or a tuple of strings.
Value affix(Thread& t, Value self, const Value* s, bool prefix) {
  size_t a, b;
  if (!sub_range(t, self, s[1], s[2], a, b)) return Value::error();
  std::string_view text = self.str().substr(a, b - a);
  bool ok = true;
  auto test = [&](std::string_view x) {
    if (x.size() > text.size()) return false;
    // ok only falls; once a charge fails, the test's answer is discarded for the error.
    ok = ok && t.charge_bytes(x.size());
    return prefix ? text.substr(0, x.size()) == x : text.substr(text.size() - x.size()) == x;
  };
  if (s[0].is_string()) {
    bool r = test(s[0].str());
    return ok ? Value::boolean(r) : Value::error();
  }
  if (s[0].is_tuple()) {
    const TupleObj* tu = s[0].as_tuple();
    for (uint32_t i = 0; i < tu->size; ++i) {
      if (!tu->items()[i].is_string()) {
        return param_type_error(t, prefix ? "prefix" : "suffix", "str | tuple[str, ...]",
                                tu->items()[i]);
      }
      if (test(tu->items()[i].str())) return ok ? Value::boolean(true) : Value::error();
    }
    return ok ? Value::boolean(false) : Value::error();
  }
  return param_type_error(t, prefix ? "prefix" : "suffix", "str | tuple[str, ...]", s[0]);
}

Value m_startswith(Thread& t, Value self, const Value* s, const Args&) {
  return affix(t, self, s, true);
}
Value m_endswith(Thread& t, Value self, const Value* s, const Args&) {
  return affix(t, self, s, false);
}

// last picks rfind/rindex and must picks index/rindex, which fail instead of returning -1. An
// empty sub is found at the start of the range, or at its end for the r-forms. pos is relative to
// the range, so a + pos is the byte offset in the whole string, turned into a code point index: in
// "héllo", "l" is at byte 3, so the result is 2.
Value find_impl(Thread& t, Value self, const Value* s, bool last, bool must) {
  std::string_view sub;
  if (!arg_string(t, s[0], "sub", sub)) return Value::error();
  size_t a, b;
  if (!sub_range(t, self, s[1], s[2], a, b)) return Value::error();
  std::string_view text = self.str().substr(a, b - a);
  size_t pos;
  bool ok = true;
  if (sub.empty()) {
    pos = last ? text.size() : 0;
  } else if (last) {
    pos = rfind_before(t, Searcher(sub, Searcher::Direction::kBackward), text, text.size(), ok);
  } else {
    pos = find_from(t, Searcher(sub, Searcher::Direction::kForward), sub, text, 0, ok);
  }
  if (!ok) return Value::error();
  if (pos == npos) {
    if (must) {
      // The message quotes the whole string, not only the range searched.
      return t.fail("substring \"" + std::string(sub) + "\" not found in \"" +
                    std::string(self.str()) + "\"");
    }
    return Value::small_int(-1);
  }
  int64_t index = code_points_before(t, self.as_string(), a + pos);
  if (index < 0) return Value::error();
  return Value::small_int(index);
}

Value m_find(Thread& t, Value self, const Value* s, const Args&) {
  return find_impl(t, self, s, false, false);
}
Value m_rfind(Thread& t, Value self, const Value* s, const Args&) {
  return find_impl(t, self, s, true, false);
}
Value m_index(Thread& t, Value self, const Value* s, const Args&) {
  return find_impl(t, self, s, false, true);
}
Value m_rindex(Thread& t, Value self, const Value* s, const Args&) {
  return find_impl(t, self, s, true, true);
}

// Copies the format byte by byte: "{{" and "}}" are literal braces, and each {field!conv} is
// replaced by str or repr of an argument. Empty fields take the positional arguments in order,
// digit fields index them, and other fields name a keyword argument; the two numbering styles
// cannot be mixed. For example, "{} {!r}".format("a", "b") gives a "b".
Value m_format(Thread& t, Value self, const Value*, const Args& args) {
  std::string_view f = self.str();
  std::string out;
  int auto_index = 0;
  bool used_auto = false, used_manual = false;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (c == '}') {
      if (i + 1 < f.size() && f[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      return t.fail("Standalone '}' in format string `" + std::string(f) + "`");
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < f.size() && f[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    size_t close = f.find('}', i + 1);
    if (close == std::string_view::npos) {
      return t.fail("Unmatched '{' in format string `" + std::string(f) + "`");
    }
    std::string_view field = f.substr(i + 1, close - i - 1);
    if (field.find('{') != std::string_view::npos) {
      return t.fail("Unmatched '{' in format string `" + std::string(f) +
                    "` (nested replacement fields are not supported)");
    }
    i = close;
    char conv = 's';
    size_t bang = field.find('!');
    if (bang != std::string_view::npos) {
      std::string_view c2 = field.substr(bang + 1);
      if (c2 != "r" && c2 != "s") {
        return t.fail("Invalid conversion `" + std::string(c2) +
                      "` in format string: expected r or s");
      }
      conv = c2[0];
      field = field.substr(0, bang);
    }
    if (field.find(':') != std::string_view::npos) {
      return t.fail("Format specifications are not supported: `" + std::string(field) + "`");
    }
    if (field.find_first_of(".[") != std::string_view::npos) {
      return t.fail("Attribute and index syntax are not supported in format fields: `" +
                    std::string(field) + "`");
    }
    Value v;
    if (field.empty()) {
      if (used_manual) {
        return t.fail("Cannot switch from manual field numbering to automatic field specification");
      }
      used_auto = true;
      if (static_cast<size_t>(auto_index) >= args.positional.size()) {
        return t.fail(
            "Format index out of range: the format string refers to positional argument " +
            std::to_string(auto_index) + " but " + std::to_string(args.positional.size()) +
            " were given");
      }
      v = args.positional[auto_index++];
    } else if (field[0] >= '0' && field[0] <= '9') {
      if (used_auto) {
        return t.fail("Cannot switch from automatic field numbering to manual field specification");
      }
      used_manual = true;
      size_t idx = 0;
      for (char d : field) {
        // idx is tested before each multiply, so the field's eighth digit fails once idx exceeds
        // 1000000; "{12345678}" fails after reading 1234567.
        if (d < '0' || d > '9' || idx > 1000000) {
          return t.fail("Invalid format field `" + std::string(field) + "`");
        }
        idx = idx * 10 + static_cast<size_t>(d - '0');
      }
      if (idx >= args.positional.size()) {
        return t.fail(
            "Format index out of range: the format string refers to positional argument " +
            std::to_string(idx) + " but " + std::to_string(args.positional.size()) + " were given");
      }
      v = args.positional[idx];
    } else {
      if (!t.charge_items(args.names.size())) return Value::error();
      bool found = false;
      // The loop does not stop at a match, so when a name appears twice the last argument wins;
      // the names scanned are charged per field.
      for (size_t k = 0; k < args.names.size(); ++k) {
        if (args.names[k] == field) {
          v = args.named[k];
          found = true;
        }
      }
      if (!found)
        return t.fail("Keyword argument `" + std::string(field) + "` not found in format call");
    }
    bool ok = conv == 'r' ? write_repr(t, v, out) : write_str(t, v, out);
    if (!ok) return Value::error();
    // Checked after every field, so a format that repeats a huge argument stops once the output
    // passes the heap budget.
    if (!t.heap().fits(out.size())) return t.fail_memory();
  }
  // The copied literal text and the fields are charged a step per 64 output bytes at the end.
  if (!t.step(out.size() / 64)) return Value::error();
  return str_value(t, out);
}

template <class Pred>
Value all_chars(Thread& t, Value self, Pred p) {
  std::string_view s = self.str();
  // An empty string is never all digits, letters or space.
  if (s.empty()) return Value::boolean(false);
  if (!charge_decoded(t, self.as_string(), s.size())) return Value::error();
  for (size_t i = 0; i < s.size();) {
    if (!p(next_code_point(s, i))) return Value::boolean(false);
  }
  return Value::boolean(true);
}

Value m_isalnum(Thread& t, Value self, const Value*, const Args&) {
  return all_chars(t, self,
                   [](char32_t c) { return unicode::is_letter(c) || unicode::is_digit(c); });
}
Value m_isalpha(Thread& t, Value self, const Value*, const Args&) {
  return all_chars(t, self, unicode::is_letter);
}
Value m_isdigit(Thread& t, Value self, const Value*, const Args&) {
  return all_chars(t, self, unicode::is_digit);
}
Value m_isspace(Thread& t, Value self, const Value*, const Args&) {
  return all_chars(t, self, unicode::is_space);
}

// True only when there is at least one lowercase code point and no uppercase or titlecase one:
// "abc1" is True and "123" is False.
Value m_islower(Thread& t, Value self, const Value*, const Args&) {
  std::string_view s = self.str();
  if (!charge_decoded(t, self.as_string(), s.size())) return Value::error();
  bool cased = false;
  for (size_t i = 0; i < s.size();) {
    char32_t c = next_code_point(s, i);
    if (upper_cp(c) || title_cp(c)) return Value::boolean(false);
    cased = cased || lower_cp(c);
  }
  return Value::boolean(cased);
}

Value m_isupper(Thread& t, Value self, const Value*, const Args&) {
  std::string_view s = self.str();
  if (!charge_decoded(t, self.as_string(), s.size())) return Value::error();
  bool cased = false;
  for (size_t i = 0; i < s.size();) {
    char32_t c = next_code_point(s, i);
    if (lower_cp(c) || title_cp(c)) return Value::boolean(false);
    cased = cased || upper_cp(c);
  }
  return Value::boolean(cased);
}

// Uppercase or titlecase must follow an uncased code point, and lowercase must follow a cased one:
// "Hello World" is True, "HeLLo" and "hello" are False.
Value m_istitle(Thread& t, Value self, const Value*, const Args&) {
  std::string_view s = self.str();
  if (!charge_decoded(t, self.as_string(), s.size())) return Value::error();
  bool cased = false, prev_cased = false;
  for (size_t i = 0; i < s.size();) {
    char32_t c = next_code_point(s, i);
    if (upper_cp(c) || title_cp(c)) {
      if (prev_cased) return Value::boolean(false);
      prev_cased = cased = true;
    } else if (lower_cp(c)) {
      if (!prev_cased) return Value::boolean(false);
      prev_cased = cased = true;
    } else {
      prev_cased = false;
    }
  }
  return Value::boolean(cased);
}

// The result is written once, straight into the heap's string: its bytes
// and code points are the sums of the items' and separators'.
Value m_join(Thread& t, Value self, const Value* s, const Args&) {
  std::vector<Value> collected;
  const Value* items;
  uint32_t n;
  if (s[0].is_list() || s[0].is_tuple()) {
    items = sequence_items(s[0], n);
  } else {
    if (!collect(t, s[0], collected)) return Value::error();
    items = collected.data();
    n = static_cast<uint32_t>(collected.size());
  }
  const StringObj* sep = self.as_string();
  size_t total = 0, length = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Value& v = items[i];
    if (!v.is_string()) {
      return t.fail("join: expected string items, got an item of type `" +
                    std::string(type_name(v)) + "`");
    }
    total += v.as_string()->size + sep->size;
    length += v.as_string()->length + sep->length;
  }
  // The heap test runs before the extra separator is taken back, so it allows for one separator
  // more than is written.
  if (!t.heap().fits(total)) return t.fail_memory();
  if (!t.charge_bytes(total) || !t.charge_items(2 * static_cast<size_t>(n))) {
    return Value::error();
  }
  if (n > 0) {
    total -= sep->size;
    length -= sep->length;
  }
  StringObj* out = t.heap().new_string(total);
  if (out == nullptr) return t.fail_memory();
  char* p = out->data();
  for (uint32_t i = 0; i < n; ++i) {
    if (i > 0 && sep->size > 0) {
      std::memcpy(p, sep->data(), sep->size);
      p += sep->size;
    }
    const StringObj* item = items[i].as_string();
    if (item->size > 0) std::memcpy(p, item->data(), item->size);
    p += item->size;
  }
  out->length = static_cast<uint32_t>(length);
  return Value::object(Tag::kString, out);
}

// strip, lstrip, rstrip with an optional set of code points.
Value strip_impl(Thread& t, Value self, Value cutset, bool left, bool right) {
  // An omitted or None chars means white space. ASCII code points sit in two 64-bit words, where c
  // >> 6 picks the word and c & 63 the bit ('A', 65, is bit 1 of ascii[1]); other code points are
  // binary-searched.
  std::string_view s = self.str();
  // The code points to strip: ASCII ones in a bit set, the rest sorted, so
  // that each test is cheap however long the set is.
  uint64_t ascii[2] = {0, 0};
  std::vector<char32_t> cut;
  bool use_cut = given(cutset) && !cutset.is_none();
  if (use_cut) {
    std::string_view cs;
    if (!arg_string(t, cutset, "chars", cs)) return Value::error();
    if (!t.charge_items(cs.size())) return Value::error();
    for (size_t i = 0; i < cs.size();) {
      char32_t c = next_code_point(cs, i);
      if (c < 128) {
        ascii[c >> 6] |= uint64_t{1} << (c & 63);
      } else {
        cut.push_back(c);
      }
    }
    std::sort(cut.begin(), cut.end());
  }
  auto strip_char = [&](char32_t c) {
    if (!use_cut) return unicode::is_space(c);
    if (c < 128) return ((ascii[c >> 6] >> (c & 63)) & 1) != 0;
    return std::binary_search(cut.begin(), cut.end(), c);
  };
  size_t a = 0, b = s.size();
  if (left) {
    while (a < b) {
      size_t i = a;
      if (!strip_char(next_code_point(s, i))) break;
      a = i;
    }
  }
  // Steps back over continuation bytes to the start of the last code point, never below a, so
  // bytes already stripped on the left are not read again.
  if (right) {
    while (b > a) {
      size_t start = b - 1;
      while (start > a && base::utf8::is_continuation(static_cast<unsigned char>(s[start])))
        --start;
      size_t i = start;
      if (!strip_char(next_code_point(s, i))) break;
      b = start;
    }
  }
  // Only the stripped bytes are charged. When nothing was stripped, the same string is returned
  // with no new allocation.
  if (!charge_decoded(t, self.as_string(), a + (s.size() - b))) return Value::error();
  if (a == 0 && b == s.size()) return self;
  return str_value(t, s.substr(a, b - a));
}

Value m_strip(Thread& t, Value self, const Value* s, const Args&) {
  return strip_impl(t, self, s[0], true, true);
}
Value m_lstrip(Thread& t, Value self, const Value* s, const Args&) {
  return strip_impl(t, self, s[0], true, false);
}
Value m_rstrip(Thread& t, Value self, const Value* s, const Args&) {
  return strip_impl(t, self, s[0], false, true);
}

// Without a match, partition gives (s, "", "") and rpartition gives ("", "", s). With a match the
// separator argument itself is the middle item: "a=b=c".partition("=") is ("a", "=", "b=c") and
// rpartition gives ("a=b", "=", "c").
Value partition_impl(Thread& t, Value self, Value sep_v, bool last) {
  std::string_view sep;
  if (!arg_string(t, sep_v, "sep", sep)) return Value::error();
  if (sep.empty()) return t.fail("Empty separator");
  std::string_view s = self.str();
  bool ok = true;
  size_t pos = last
                   ? rfind_before(t, Searcher(sep, Searcher::Direction::kBackward), s, s.size(), ok)
                   : find_from(t, Searcher(sep, Searcher::Direction::kForward), sep, s, 0, ok);
  if (!ok) return Value::error();
  Value parts[3];
  Value empty = str_value(t, "");
  if (empty.is_error()) return empty;
  if (pos == std::string_view::npos) {
    if (last) {
      parts[0] = empty;
      parts[1] = empty;
      parts[2] = self;
    } else {
      parts[0] = self;
      parts[1] = empty;
      parts[2] = empty;
    }
  } else {
    parts[0] = str_value(t, s.substr(0, pos));
    parts[1] = sep_v;
    parts[2] = str_value(t, s.substr(pos + sep.size()));
    if (parts[0].is_error() || parts[2].is_error()) return Value::error();
  }
  return t.check(t.heap().tuple(parts));
}

Value m_partition(Thread& t, Value self, const Value* s, const Args&) {
  return partition_impl(t, self, s[0], false);
}
Value m_rpartition(Thread& t, Value self, const Value* s, const Args&) {
  return partition_impl(t, self, s[0], true);
}

Value m_removeprefix(Thread& t, Value self, const Value* s, const Args&) {
  std::string_view p;
  if (!arg_string(t, s[0], "prefix", p)) return Value::error();
  std::string_view text = self.str();
  if (!t.charge_bytes(std::min(p.size(), text.size()))) return Value::error();
  // An empty or absent prefix returns the receiver itself, with no new string.
  if (p.empty() || text.substr(0, p.size()) != p) return self;
  return str_value(t, text.substr(p.size()));
}

Value m_removesuffix(Thread& t, Value self, const Value* s, const Args&) {
  std::string_view p;
  if (!arg_string(t, s[0], "suffix", p)) return Value::error();
  std::string_view text = self.str();
  if (!t.charge_bytes(std::min(p.size(), text.size()))) return Value::error();
  // The size test comes before substr, which would throw for a suffix longer than the text.
  if (p.empty() || p.size() > text.size() || text.substr(text.size() - p.size()) != p) return self;
  return str_value(t, text.substr(0, text.size() - p.size()));
}

// A negative or omitted count replaces every match, left to right and without overlap.
Value m_replace(Thread& t, Value self, const Value* s, const Args&) {
  std::string_view old_s, new_s;
  if (!arg_string(t, s[0], "old", old_s) || !arg_string(t, s[1], "new", new_s)) {
    return Value::error();
  }
  int64_t count = -1;
  if (given(s[2]) && !arg_int64(t, s[2], "count", count)) return Value::error();
  std::string_view text = self.str();
  std::string out;
  size_t i = 0;
  int64_t done = 0;
  if (old_s.empty()) {
    // Inserts `new` before each code point and at the end.
    while (count < 0 || done < count) {
      out += new_s;
      ++done;
      if (i >= text.size()) break;
      size_t start = i;
      base::utf8::decode(text, i);
      out.append(text.substr(start, i - start));
      if (!t.heap().fits(out.size())) return t.fail_memory();
    }
    out.append(text.substr(i));
  } else {
    Searcher searcher(old_s, Searcher::Direction::kForward);
    while (count < 0 || done < count) {
      bool ok = true;
      size_t pos = find_from(t, searcher, old_s, text, i, ok);
      if (!ok) return Value::error();
      if (pos == npos) break;
      out.append(text.substr(i, pos - i));
      out += new_s;
      i = pos + old_s.size();
      ++done;
      if (!t.heap().fits(out.size())) return t.fail_memory();
    }
    out.append(text.substr(i));
  }
  // Copying the result is charged a step per 64 bytes.
  if (!t.step(out.size() / 64)) return Value::error();
  return str_value(t, out);
}

// Without sep, runs of white space separate the words. With maxsplit, split keeps the rest of the
// text from the next word as its last part, and rsplit keeps the text up to the end of the word
// before the last maxsplit words: "  a b  c ".split(None, 1) gives ["a", "b  c "], and
// rsplit(None, 1) gives ["  a b", "c"].
Value split_impl(Thread& t, Value self, const Value* s, bool from_right) {
  std::string_view text = self.str();
  int64_t maxsplit = -1;
  if (given(s[1]) && !arg_int64(t, s[1], "maxsplit", maxsplit)) return Value::error();
  std::vector<std::string_view> parts;
  if (!given(s[0]) || s[0].is_none()) {
    // Runs of white space separate; leading and trailing runs are dropped.
    std::vector<std::pair<size_t, size_t>> words;  // byte ranges
    if (!charge_decoded(t, self.as_string(), text.size())) return Value::error();
    size_t i = 0;
    while (i < text.size()) {
      size_t j = i;
      if (unicode::is_space(next_code_point(text, j))) {
        i = j;
        continue;
      }
      size_t start = i;
      while (i < text.size()) {
        size_t k = i;
        if (unicode::is_space(next_code_point(text, k))) break;
        i = k;
      }
      // Each word becomes a string and a list item: the ranges held meanwhile
      // count against the heap like them.
      if (words.size() % 4096 == 0 && !t.heap().fits(words.size() * 48)) return t.fail_memory();
      words.emplace_back(start, i);
    }
    if (maxsplit < 0 || static_cast<size_t>(maxsplit) >= words.size()) {
      for (auto [a, b] : words) parts.push_back(text.substr(a, b - a));
    } else if (!from_right) {
      // The remainder runs from the next word to the end, blanks included.
      for (int64_t k = 0; k < maxsplit; ++k) {
        parts.push_back(text.substr(words[k].first, words[k].second - words[k].first));
      }
      parts.push_back(text.substr(words[maxsplit].first));
    } else {
      // The remainder runs from the start to the end of its last word.
      size_t first = words.size() - static_cast<size_t>(maxsplit);
      parts.push_back(text.substr(0, words[first - 1].second));
      for (size_t k = first; k < words.size(); ++k) {
        parts.push_back(text.substr(words[k].first, words[k].second - words[k].first));
      }
    }
  } else {
    std::string_view sep;
    if (!arg_string(t, s[0], "sep", sep)) return Value::error();
    if (sep.empty()) return t.fail("Empty separator");
    bool ok = true;
    // Empty fields are kept: "a,,b".split(",") gives ["a", "", "b"]. rsplit cuts from the right
    // and then reverses the parts: "a,b,c".rsplit(",", 1) gives ["a,b", "c"].
    if (!from_right) {
      Searcher searcher(sep, Searcher::Direction::kForward);
      size_t i = 0;
      int64_t n = 0;
      for (;;) {
        size_t pos =
            maxsplit >= 0 && n >= maxsplit ? npos : find_from(t, searcher, sep, text, i, ok);
        if (!ok) return Value::error();
        if (pos == npos) {
          parts.push_back(text.substr(i));
          break;
        }
        if (parts.size() % 4096 == 0 && !t.heap().fits(parts.size() * 48)) return t.fail_memory();
        parts.push_back(text.substr(i, pos - i));
        i = pos + sep.size();
        ++n;
      }
    } else {
      Searcher searcher(sep, Searcher::Direction::kBackward);
      size_t end = text.size();
      int64_t n = 0;
      for (;;) {
        size_t pos = npos;
        if (!(maxsplit >= 0 && n >= maxsplit)) pos = rfind_before(t, searcher, text, end, ok);
        if (!ok) return Value::error();
        if (pos == npos) {
          parts.push_back(text.substr(0, end));
          break;
        }
        if (parts.size() % 4096 == 0 && !t.heap().fits(parts.size() * 48)) return t.fail_memory();
        parts.push_back(text.substr(pos + sep.size(), end - pos - sep.size()));
        end = pos;
        ++n;
      }
      std::reverse(parts.begin(), parts.end());
    }
  }
  // A final heap test at 48 bytes per part comes before any part becomes a string.
  if (!t.heap().fits(parts.size() * 48)) return t.fail_memory();
  if (!t.charge_items(parts.size())) return Value::error();
  std::vector<Value> out;
  out.reserve(parts.size());
  for (std::string_view p : parts) {
    Value v = str_value(t, p);
    if (v.is_error()) return v;
    out.push_back(v);
  }
  return t.check(t.heap().list(out));
}

Value m_split(Thread& t, Value self, const Value* s, const Args&) {
  return split_impl(t, self, s, false);
}
Value m_rsplit(Thread& t, Value self, const Value* s, const Args&) {
  return split_impl(t, self, s, true);
}

Value m_splitlines(Thread& t, Value self, const Value* s, const Args&) {
  bool keep = false;
  if (given(s[0]) && !arg_bool(t, s[0], "keepends", keep)) return Value::error();
  std::string_view text = self.str();
  if (!t.charge_bytes(text.size())) return Value::error();
  std::vector<Value> out;
  size_t i = 0;
  // "\n", "\r" and "\r\n" each end a line, and a final terminator adds no empty line: "a\r\nb\n"
  // gives ["a", "b"], or ["a\r\n", "b\n"] with keepends, and "" gives [].
  while (i < text.size()) {
    size_t j = i;
    while (j < text.size() && text[j] != '\n' && text[j] != '\r') ++j;
    size_t end = j;
    if (j < text.size())
      j += (text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ? 2 : 1;
    Value v = str_value(t, text.substr(i, (keep ? j : end) - i));
    if (v.is_error()) return v;
    out.push_back(v);
    i = j;
  }
  return t.check(t.heap().list(out));
}

constexpr Signature sig0 = positional(0, {}, 0);
// sub is required; start and end are optional and positional-only.
constexpr Signature sig_sub = positional(1, {"sub", "start", "end"}, 3);
constexpr Signature sig_chars = positional(0, {"chars"}, 1);
// With no parameters of its own but varargs and kwargs, format receives every argument through
// Args.
constexpr Signature sig_format = [] {
  Signature s = positional(0, {}, 0);
  s.varargs = true;
  s.kwargs = true;
  return s;
}();

// Sorted by name.
constexpr BuiltinRow kStringMethods[] = {
    {"capitalize", m_capitalize, sig0, ""},
    {"count", m_count, sig_sub, ""},
    {"elems", m_elems, sig0, ""},
    {"endswith", m_endswith, positional(1, {"suffix", "start", "end"}, 3), ""},
    {"find", m_find, sig_sub, ""},
    {"format", m_format, sig_format, ""},
    {"index", m_index, sig_sub, ""},
    {"isalnum", m_isalnum, sig0, ""},
    {"isalpha", m_isalpha, sig0, ""},
    {"isdigit", m_isdigit, sig0, ""},
    {"islower", m_islower, sig0, ""},
    {"isspace", m_isspace, sig0, ""},
    {"istitle", m_istitle, sig0, ""},
    {"isupper", m_isupper, sig0, ""},
    {"join", m_join, positional(1, {"iterable"}, 1), ""},
    {"lower", m_lower, sig0, ""},
    {"lstrip", m_lstrip, sig_chars, ""},
    {"partition", m_partition, positional(1, {"sep"}, 1), ""},
    {"removeprefix", m_removeprefix, positional(1, {"prefix"}, 1), ""},
    {"removesuffix", m_removesuffix, positional(1, {"suffix"}, 1), ""},
    {"replace", m_replace, positional(2, {"old", "new", "count"}, 3), ""},
    {"rfind", m_rfind, sig_sub, ""},
    {"rindex", m_rindex, sig_sub, ""},
    {"rpartition", m_rpartition, positional(1, {"sep"}, 1), ""},
    {"rsplit", m_rsplit, positional(0, {"sep", "maxsplit"}, 2), ""},
    {"rstrip", m_rstrip, sig_chars, ""},
    {"split", m_split, positional(0, {"sep", "maxsplit"}, 2), ""},
    {"splitlines", m_splitlines, positional(0, {"keepends"}, 1), ""},
    {"startswith", m_startswith, positional(1, {"prefix", "start", "end"}, 3), ""},
    {"strip", m_strip, sig_chars, ""},
    {"title", m_title, sig0, ""},
    {"upper", m_upper, sig0, ""},
};

}  // namespace

// The table is sorted by name, which find_method's binary search needs.
std::span<const BuiltinRow> string_methods() { return kStringMethods; }

}  // namespace starlark

// The compact JSON writer: the exact bytes the system writes for every value.
//
// No blanks between tokens; keys in the value's own order; strings escape only
// '"', '\\' and bytes below 0x20 (\b \t \n \f \r, else \u00xx in lower-case hex),
// every other byte is copied unchanged (raw UTF-8, 0x7F and '/' included).
// Floats use the shortest round-trip digits: plain notation with at least one
// fraction digit when the decimal exponent E of the first digit is in
// [-5, 15], otherwise d[.ddd]e(+|-)E; zero is 0.0, negative zero -0.0, and a
// non-finite float is null.
//
// Writers append to the caller's buffer so that one buffer can be reused.
// Hot writers go through a TextOut, which makes room in large steps, so a
// token costs one bounds check and a copy rather than a std::string append.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "lib/json/value.hpp"

namespace json {

// A cursor appending to a caller's string.
//
// Invariant: out_[0, len_) is the text written so far; the string may hold
// unwritten room beyond it until finish() (or destruction) trims it.
// Requires: the string is not used otherwise while the TextOut is alive.
class TextOut {
 public:
  explicit TextOut(std::string& out) : out_(out), len_(out.size()) {}
  ~TextOut() { finish(); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // At least `n` writable bytes at the cursor.
  char* room(size_t n) {
    if (out_.size() - len_ < n) grow(n);
    return out_.data() + len_;
  }
  // Moves the cursor to `end`, within the room last made.
  void commit(const char* end) { len_ = static_cast<size_t>(end - out_.data()); }
  void put(char c) {
    *room(1) = c;
    ++len_;
  }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    len_ += s.size();
  }
  // Trims the string to the text written.
  void finish() { out_.resize(len_); }
  // The length of the text written so far.
  size_t size() const { return len_; }

 private:
  void grow(size_t n);
  std::string& out_;
  size_t len_;
};

void write_null(std::string& out);
void write_bool(bool b, std::string& out);
void write_i64(int64_t i, std::string& out);
void write_u64(uint64_t u, std::string& out);
void write_f64(double d, std::string& out);
// The string with its quotes and escapes.
void write_string(std::string_view s, std::string& out);
void write_compact(const Value& v, std::string& out);

void write_i64(int64_t i, TextOut& out);
void write_u64(uint64_t u, TextOut& out);
void write_f64(double d, TextOut& out);
void write_string(std::string_view s, TextOut& out);
void write_compact(const Value& v, TextOut& out);

// Compact JSON from a stream of events (a value, or begin/key/end of
// containers), commas placed between items: the one event writer behind
// record::JsonSink and the direct writer of Python values.
// Requires: events form one well-nested value.
class EventWriter {
 public:
  explicit EventWriter(std::string& out) : out_(out) {}

  void null() { token("null"); }
  void boolean(bool v) { token(v ? std::string_view("true") : std::string_view("false")); }
  void i64(int64_t v) {
    separate();
    write_i64(v, out_);
  }
  void u64(uint64_t v) {
    separate();
    write_u64(v, out_);
  }
  void f64(double v) {
    separate();
    write_f64(v, out_);
  }
  void string(std::string_view v) {
    separate();
    write_string(v, out_);
  }
  void value(const Value& v) {
    separate();
    write_compact(v, out_);
  }
  void begin_seq() { open('['); }
  void end_seq() { close(']'); }
  void begin_map() { open('{'); }
  void key(std::string_view k) {
    separate();
    write_string(k, out_);
    out_.put(':');
    need_comma_ = false;
  }
  // As key(), for a key that needs no escape: copied between its quotes.
  // Requires: no '"', '\\' or byte below 0x20 in `k`.
  void plain_key(std::string_view k) {
    separate();
    char* q = out_.room(k.size() + 3);
    *q++ = '"';
    std::memcpy(q, k.data(), k.size());
    q += k.size();
    *q++ = '"';
    *q++ = ':';
    out_.commit(q);
    need_comma_ = false;
  }
  void end_map() { close('}'); }

 private:
  void separate() {
    if (need_comma_) out_.put(',');
    need_comma_ = true;
  }
  void token(std::string_view t) {
    separate();
    out_.put(t);
  }
  void open(char c) {
    separate();
    out_.put(c);
    need_comma_ = false;
  }
  void close(char c) {
    out_.put(c);
    need_comma_ = true;
  }
  TextOut out_;
  bool need_comma_ = false;
};

// Convenience for tests and small callers.
std::string to_compact(const Value& v);

}  // namespace json

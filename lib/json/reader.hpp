// json::Reader: the one JSON parser (RFC 8259), over any tree.
//
// json::parse builds json::Value with it; other engines build their own
// values from JSON text (JMESPath literals) by giving their own Builder:
//
//   struct Builder {
//     using Node;     // a value of the tree; default-constructed, then set
//     using Items;    // a container of Nodes with emplace_back()
//     using Members;  // a container of members with emplace_back()
//     bool enter_value();            // a value starts; false ends with kLimit
//     bool take_text(size_t bytes);  // a string or key was decoded; likewise
//     void null(Node&);  void boolean(Node&, bool);
//     void number(Node&, const Number&);  void string(Node&, std::string&&);
//     static std::string& key(Members::value_type&);
//     static Node& value(Members::value_type&);
//     void array(Node&, Items&&);  void object(Node&, Members&&);
//   };
//
// Invariants:
//  1. Nesting is bounded twice: by `max_depth` arrays and objects, and by
//     the thread's native stack (base::NativeStack). Both fail with kNesting,
//     so a deep text fails cleanly on any thread, whatever its stack.
//  2. Only the container steps recurse; strings and numbers are read out of
//     line (scan.hpp), which keeps the recursive frames small.
//  3. The first failure ends the parse; its code and byte offset are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/base/native_stack.hpp"
#include "lib/json/scan.hpp"

namespace json {

struct ReadFailure {
  ParseErrorCode code = ParseErrorCode::kExpectedValue;
  size_t offset = 0;
};

template <class Builder>
class Reader {
 public:
  using Node = typename Builder::Node;

  // Requires: `text` and `builder` outlive the reader.
  Reader(std::string_view text, Builder& builder, size_t max_depth)
      : begin_(reinterpret_cast<const unsigned char*>(text.data())),
        p_(begin_),
        end_(begin_ + text.size()),
        builder_(builder),
        max_depth_(max_depth) {}

  // Reads the whole text, one value with whitespace around it, into `out`.
  // False on failure, with failure() set.
  bool read(Node& out) {
    skip_ws();
    if (!read_value(out, 0)) return false;
    skip_ws();
    if (p_ != end_) return fail(ParseErrorCode::kTrailing);
    return true;
  }

  const ReadFailure& failure() const { return failure_; }

 private:
  bool fail(ParseErrorCode code) { return fail_at(code, p_); }
  bool fail_at(ParseErrorCode code, const unsigned char* at) {
    failure_.code = code;
    failure_.offset = static_cast<size_t>(at - begin_);
    return false;
  }

  void skip_ws() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }

  bool word(std::string_view w) {
    if (static_cast<size_t>(end_ - p_) < w.size() ||
        std::string_view(reinterpret_cast<const char*>(p_), w.size()) != w) {
      return fail(ParseErrorCode::kInvalidLiteral);
    }
    p_ += w.size();
    return true;
  }

  bool string(std::string& out) {
    if (auto code = scan_string(p_, end_, out)) return fail(*code);
    return builder_.take_text(out.size()) || fail(ParseErrorCode::kLimit);
  }

  // `depth` counts the arrays and objects around the value.
  bool read_value(Node& out, size_t depth) {
    if (p_ == end_) return fail(ParseErrorCode::kEndExpectedValue);
    if (!builder_.enter_value()) return fail(ParseErrorCode::kLimit);
    switch (*p_) {
      case 'n':
        builder_.null(out);
        return word("null");
      case 't':
        builder_.boolean(out, true);
        return word("true");
      case 'f':
        builder_.boolean(out, false);
        return word("false");
      case '"': {
        std::string s;
        if (!string(s)) return false;
        builder_.string(out, std::move(s));
        return true;
      }
      case '[':
        return read_array(out, depth + 1);
      case '{':
        return read_object(out, depth + 1);
      default: {
        if (*p_ != '-' && (*p_ < '0' || *p_ > '9')) return fail(ParseErrorCode::kExpectedValue);
        Number n;
        if (auto code = scan_number(p_, end_, n)) return fail(*code);
        builder_.number(out, n);
        return true;
      }
    }
  }

  bool room(size_t depth) { return depth <= max_depth_ && base::NativeStack::has_room(floor_); }

  bool read_array(Node& out, size_t depth) {
    if (!room(depth)) return fail(ParseErrorCode::kNesting);
    ++p_;  // '['
    typename Builder::Items items;
    skip_ws();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      builder_.array(out, std::move(items));
      return true;
    }
    for (;;) {
      skip_ws();
      if (!read_value(items.emplace_back(), depth)) return false;
      skip_ws();
      if (p_ == end_) return fail(ParseErrorCode::kEndExpectedCommaOrBracket);
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        builder_.array(out, std::move(items));
        return true;
      }
      return fail(ParseErrorCode::kExpectedCommaOrBracket);
    }
  }

  bool read_object(Node& out, size_t depth) {
    if (!room(depth)) return fail(ParseErrorCode::kNesting);
    ++p_;  // '{'
    typename Builder::Members members;
    skip_ws();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      builder_.object(out, std::move(members));
      return true;
    }
    for (;;) {
      skip_ws();
      if (p_ == end_) return fail(ParseErrorCode::kEndExpectedKey);
      if (*p_ != '"') return fail(ParseErrorCode::kExpectedKey);
      auto& member = members.emplace_back();
      if (!string(Builder::key(member))) return false;
      skip_ws();
      if (p_ == end_) return fail(ParseErrorCode::kEndExpectedColon);
      if (*p_ != ':') return fail(ParseErrorCode::kExpectedColon);
      ++p_;
      skip_ws();
      if (!read_value(Builder::value(member), depth)) return false;
      skip_ws();
      if (p_ == end_) return fail(ParseErrorCode::kEndExpectedCommaOrBrace);
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        builder_.object(out, std::move(members));
        return true;
      }
      return fail(ParseErrorCode::kExpectedCommaOrBrace);
    }
  }

  const unsigned char* begin_;
  const unsigned char* p_;
  const unsigned char* end_;
  Builder& builder_;
  const size_t max_depth_;
  const uintptr_t floor_ = base::NativeStack::floor();
  ReadFailure failure_;
};

}  // namespace json

// Buffered content: a value already collected from its source.
//
// An untagged union, an internally tagged union or a record holding another
// record flattened has to look at a whole value before it knows how to read
// it; it first copies the value into Content and reads from that copy. Content
// keeps every kind that a source can yield (bytes and integers of both signs
// included), so reading from it follows the strict rules of ContentSource.
//
// Invariant: a Content tree is owned whole by its root; nesting is bounded by
// the depth limit of the source it was copied from.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace record {

class Content;
using ContentSeq = std::vector<Content>;
using ContentMap = std::vector<std::pair<Content, Content>>;

struct Bytes {
  std::string data;
  friend bool operator==(const Bytes&, const Bytes&) = default;
};

class Content {
 public:
  enum class Kind : uint8_t { kNone, kBool, kU64, kI64, kF64, kString, kBytes, kSeq, kMap };

  Content() = default;
  Content(bool b) : v_(b) {}
  Content(uint64_t u) : v_(u) {}
  Content(int64_t i) : v_(i) {}
  Content(double d) : v_(d) {}
  Content(std::string s) : v_(std::move(s)) {}
  Content(Bytes b) : v_(std::move(b)) {}
  Content(ContentSeq s) : v_(std::move(s)) {}
  Content(ContentMap m) : v_(std::move(m)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool as_bool() const { return std::get<bool>(v_); }
  uint64_t as_u64() const { return std::get<uint64_t>(v_); }
  int64_t as_i64() const { return std::get<int64_t>(v_); }
  double as_f64() const { return std::get<double>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const Bytes& as_bytes() const { return std::get<Bytes>(v_); }
  const ContentSeq& as_seq() const { return std::get<ContentSeq>(v_); }
  ContentSeq& as_seq() { return std::get<ContentSeq>(v_); }
  const ContentMap& as_map() const { return std::get<ContentMap>(v_); }
  ContentMap& as_map() { return std::get<ContentMap>(v_); }

  friend bool operator==(const Content&, const Content&) = default;

 private:
  // ORDER Kind
  std::variant<std::monostate, bool, uint64_t, int64_t, double, std::string, Bytes, ContentSeq,
               ContentMap>
      v_;
};

class Unexpected;
// The value as named in "invalid type: X, expected ..." texts.
Unexpected describe(const Content& c);

}  // namespace record

// Source: one value to be read into a record, whatever it came from.
//
// Two implementations exist: a Python object read in place (python_module)
// and buffered Content (content_source.hpp). They follow different rules on
// purpose: from Python a boolean is any object's truth value and a float may
// be any object convertible to float; in Content each kind must be exact.
// Readers therefore ask the source for what they want (read_bool, read_i128,
// ...) and let it apply its own rules; only generic readers (free JSON values,
// untagged unions, field identifiers) walk the value through read_any.
//
// Lifetimes: a Source and the accesses it hands to visitors are views valid
// only during the call that provides them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base/function_ref.hpp"
#include "lib/json/value.hpp"
#include "lib/record/content.hpp"
#include "lib/record/errors.hpp"

namespace record {

class Source;

// What a cheap look at a value finds under a key (Source::probe).
enum class Probe : uint8_t {
  kUnknown,   // the source cannot tell without reading the value through
  kNotMap,    // the value is no map
  kAbsent,    // a map without an entry keyed by the text
  kRejected,  // the entry is there, but `accept` refused its value
  kAccepted,  // the entry is there and `accept` took its value
  // Looking raised an interpreter exception that must reach the caller
  // unchanged (Message::pending): nothing more may be tried.
  kPending,
};

// How many items a reader reserves at once for a sequence or map whose size
// the source states: a lying or lazy source cannot make it reserve more.
inline constexpr size_t kMaxReserve = size_t{1} << 12;
inline size_t reserve_hint(size_t size) { return size < kMaxReserve ? size : kMaxReserve; }

// A set of Content kinds, one bit per Content::Kind.
using Kinds = uint16_t;
constexpr Kinds kind_bit(Content::Kind k) {
  return static_cast<Kinds>(1u << static_cast<unsigned>(k));
}
inline constexpr Kinds kAnyKind = (1u << (static_cast<unsigned>(Content::Kind::kMap) + 1)) - 1;
inline constexpr Kinds kIntegerKinds =
    kind_bit(Content::Kind::kU64) | kind_bit(Content::Kind::kI64);

// A map key as it stands in the source: text, bytes or a position number.
struct Key {
  enum class Kind : uint8_t { kStr, kBytes, kIndex, kOther };
  Kind kind = Kind::kStr;
  std::string_view text;  // kStr, kBytes; kOther: the key's description
  uint64_t index = 0;     // kIndex

  // Whether this key names `name`, the field or variant at `position`.
  bool names(std::string_view name, size_t position) const {
    switch (kind) {
      case Kind::kStr:
      case Kind::kBytes:
        // Most keys differ from most names in length or first byte: tell
        // those apart before comparing whole texts.
        return text.size() == name.size() &&
               (text.empty() || (text[0] == name[0] && text.substr(1) == name.substr(1)));
      case Kind::kIndex:
        return index == position;
      case Kind::kOther:
        return false;
    }
    return false;
  }
};

class SeqAccess {
 public:
  // Number of items; every source knows it before iterating.
  virtual size_t size() const = 0;
  // Calls `item` with the next item; false when there is none left.
  virtual Result<bool> next(base::FunctionRef<Status(Source&)> item) = 0;
  // Calls `item` with each item left, in order, and stops at the first
  // failure: next() until it gives false, in one loop.
  virtual Status for_each(base::FunctionRef<Status(Source&)> item);

 protected:
  ~SeqAccess() = default;
};

class Unclaimed;

class MapAccess {
 public:
  virtual size_t size() const = 0;
  // Calls `entry` with the next key and its value; false when none is left.
  // A value the callback does not read is skipped unexamined.
  virtual Result<bool> next(base::FunctionRef<Status(const Key&, Source&)> entry) = 0;
  // Calls `entry` with each entry left, in order, and stops at the first
  // failure: next() until it gives false, in one loop.
  virtual Status for_each(base::FunctionRef<Status(const Key&, Source&)> entry);
  // Where a record holding another flattened sets aside the entries its own
  // fields leave unclaimed, when the map keeps them its own way (read in
  // place where it can); null: the record buffers them (Unclaimed,
  // rest_source.hpp). Valid as long as the access.
  virtual Unclaimed* unclaimed() { return nullptr; }

 protected:
  ~MapAccess() = default;
};

// Receives a value by its own kind (read_any). Every visit not overridden
// fails with the invalid-type text naming expecting().
class Visitor {
 public:
  virtual Expected expecting() const = 0;
  // False for a visitor whose values have no bytes kind (free JSON values,
  // a capture without bytes): a source then hands it a byte string as the
  // sequence of its byte values (integers 0..255), as it would a bytearray.
  virtual bool takes_bytes() const { return true; }
  // True for a visitor that only captures the value for readers to decide
  // on (an untagged union's capture): a map key that is no text (a Python
  // dict key that is no str) then reaches it as a Key of kind kOther rather
  // than failing the read, and every record or map reader refuses it later.
  virtual bool takes_foreign_keys() const { return false; }
  virtual Status visit_none();
  virtual Status visit_bool(bool v);
  virtual Status visit_i64(int64_t v);
  virtual Status visit_u64(uint64_t v);
  // Integers beyond 64 bits (only Python yields them); by default an invalid
  // type, "integer `N` as i128" / "as u128".
  virtual Status visit_i128(__int128 v);
  virtual Status visit_u128(unsigned __int128 v);
  virtual Status visit_f64(double v);
  virtual Status visit_str(std::string_view v);
  virtual Status visit_bytes(std::string_view v);
  virtual Status visit_seq(SeqAccess& seq);
  virtual Status visit_map(MapAccess& map);

 protected:
  ~Visitor() = default;
  Status invalid(Unexpected unexpected) const;
  // A fixed description of the value ("sequence", "map", ...).
  Status invalid(const char* static_text) const { return invalid(Unexpected::text(static_text)); }
};

class Source {
 public:
  // Hands the value to the visitor by its kind.
  virtual Status read_any(Visitor& v) = 0;
  // As read_any, for a reader that wants a sequence: a Python str then reads
  // as the sequence of its one-character strings.
  virtual Status read_seq(Visitor& v) { return read_any(v); }
  // As read_any, for a union tag or other identifier: a Python object must
  // then be a str.
  virtual Status read_identifier(Visitor& v) { return read_any(v); }
  virtual bool is_none() = 0;
  virtual Result<bool> read_bool() = 0;
  // An integer that fits 64 bits signed or unsigned; the caller checks width.
  // `expected` names the wanted type ("u16", "i64", ...): a Python object
  // outside its range already fails here, with the interpreter's overflow
  // error, as the host's own integer conversions do.
  virtual Result<__int128> read_integer(std::string_view expected) = 0;
  virtual Result<double> read_f64() = 0;
  virtual Result<std::string> read_string() = 0;
  // An enumeration value: a name (payload null), or a one-entry map
  // {name: payload}. `expected` names the enum for the texts.
  virtual Status read_enum(Expected expected,
                           base::FunctionRef<Status(const Key&, Source* payload)> variant) = 0;
  // Copies the whole value into buffered content.
  virtual Result<Content> buffer() = 0;
  // The value as a free JSON value (Traits<json::Value>); a source may build
  // it directly instead of through read_any.
  virtual Result<json::Value> read_json_value();
  // An internally tagged union's map, read without buffering it. A source
  // that can look the `tag` entry up directly, and show the other entries
  // in place with buffered content's rules, calls `read` with the tag's
  // value and that body, and returns its result. Otherwise, or when `read`
  // fails (so that the caller's buffering path reports the failure in its
  // own order), it returns nullopt and the caller buffers as usual.
  virtual std::optional<Status> read_tagged(
      std::string_view tag, base::FunctionRef<Status(Source& tag_value, Source& body)> read) {
    (void)tag;
    (void)read;
    return std::nullopt;
  }
  // An untagged union's value, read without buffering it. A source that can
  // show the whole value with buffered content's rules, reading exactly as
  // its buffered copy would and any number of times over, calls `read` with
  // that view and returns its result (`read` tries the alternatives in turn
  // on the one view). A value that buffered content could never hold (an
  // integer beyond 64 bits) is left to buffering, which fails on it, unless
  // `wide_unmatched`: then it matches no alternative, and the source returns
  // the union's no-match failure for `type_name` without calling `read`.
  // Otherwise it returns nullopt and the caller buffers as usual.
  virtual std::optional<Status> read_untagged(std::string_view type_name, bool wide_unmatched,
                                              base::FunctionRef<Status(Source& view)> read) {
    (void)type_name;
    (void)wide_unmatched;
    (void)read;
    return std::nullopt;
  }
  // A cheap look, for an untagged union choosing which alternatives to try:
  // whether the value is a map with an entry keyed by the text `name`, and
  // if so whether `accept` takes that entry's value. Only sources that read
  // with buffered content's rules answer, and the look runs no user code.
  virtual Probe probe(std::string_view name, base::FunctionRef<bool(Source& value)> accept) {
    (void)name;
    (void)accept;
    return Probe::kUnknown;
  }
  // The kinds the value may have as buffered content, told without reading
  // it: a strict source names its kind (or, for an integer, both signs);
  // others may be anything. An untagged union passes over an alternative
  // that reads none of them.
  virtual Kinds kinds() { return kAnyKind; }
  // True for Python objects read in place; false for buffered content and
  // views with its rules, which read the same every time they are read.
  virtual bool lenient() const = 0;
  // The value itself when it is already buffered, so that a reader which
  // needs buffered content can use it in place instead of copying it again;
  // nullptr otherwise. Valid as long as the source.
  virtual const Content* content() const { return nullptr; }

 protected:
  ~Source() = default;
};

// A source with buffered content's rules: it reads the same every time it
// is read, and holds no integer beyond 64 bits, so an untagged union tries
// its alternatives on the source itself.
class StrictSource : public Source {
 public:
  std::optional<Status> read_untagged(std::string_view, bool,
                                      base::FunctionRef<Status(Source&)> read) final {
    return read(*this);
  }
  bool lenient() const final { return false; }

 protected:
  ~StrictSource() = default;
};

}  // namespace record

// Reading failures as kinds with their arguments, and the standard texts
// they render to.
//
// A reader that fails records what went wrong (a missing field, an invalid
// type, ...) and the arguments the text needs, and nothing more: the text is
// made once, where the failure reaches Python (or a test prints it). An
// untagged union that tries several forms and discards the failures of all
// but one therefore pays no formatting for them.
//
// Lifetimes: the names an error holds as views (field names, record and type
// names, variant name lists, expected descriptions) are static: they come from
// field tables, union forms and literals. Values that came from the input
// (an unexpected string, an unknown variant name) are copied.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "lib/base/result.hpp"

namespace record {

// What a reader wanted, as named in "..., expected <X>". Cheap to make: only
// views of static names and a count.
struct Expected {
  enum class Form : uint8_t {
    kPlain,               // name
    kStruct,              // "struct <name>"
    kStructVariant,       // "struct variant <name>"
    kEnum,                // "enum <name>"
    kTaggedEnum,          // "internally tagged enum <name>"
    kVariantIndex,        // "variant index 0 <= i < <count>"
    kElementsInSequence,  // "<count> elements in sequence"
  };
  Form form = Form::kPlain;
  // For a length failure of a record's sequence form: the record's own form
  // (kStruct or kStructVariant), rendered "<that> with <count> elements".
  Form with_elements_of = Form::kPlain;
  std::string_view name;
  size_t count = 0;

  constexpr Expected() = default;
  constexpr Expected(const char* plain) : name(plain) {}  // NOLINT: literals name what is expected
  constexpr Expected(std::string_view plain) : name(plain) {}  // NOLINT
  constexpr Expected(Form f, std::string_view n, size_t c = 0) : form(f), name(n), count(c) {}

  // "struct X with N elements" (" element" for one).
  constexpr Expected with_elements(size_t n) const {
    Expected e(*this);
    e.with_elements_of = form;
    e.form = Form::kPlain;
    e.count = n;
    return e;
  }

  std::string render() const;
};

// The value a reader was given, as named in "invalid type: <X>, ...".
class Unexpected {
 public:
  enum class Kind : uint8_t { kText, kBool, kI64, kU64, kI128, kU128, kF64, kStr };

  // A fixed description ("unit value", "sequence", "map", "byte array", ...).
  static Unexpected text(std::string_view static_text);
  // A description made for this value ("`Foo` object").
  static Unexpected owned_text(std::string text);
  static Unexpected boolean(bool v);
  static Unexpected i64(int64_t v);
  static Unexpected u64(uint64_t v);
  static Unexpected i128(__int128 v);
  static Unexpected u128(unsigned __int128 v);
  static Unexpected f64(double v);
  static Unexpected str(std::string_view v);

  std::string render() const;

 private:
  Kind kind_ = Kind::kText;
  union {
    bool b_;
    int64_t i_;
    uint64_t u_;
    double f_;
    __int128 i128_;
    unsigned __int128 u128_ = 0;
  };
  std::string_view view_;
  std::string owned_;
};

// ORDER ErrorKind: Message::render follows it.
enum class ErrorKind : uint8_t {
  kText,             // a text of the reader's own (or of a failed Python call)
  kMissingField,     // "missing field `<name>`"
  kDuplicateField,   // "duplicate field `<name>`"
  kUnknownVariant,   // "unknown variant `<got>`, expected ..." over `names`
  kInvalidType,      // "invalid type: <unexpected>, expected <expected>"
  kInvalidValue,     // "invalid value: <unexpected>, expected <expected>"
  kInvalidLength,    // "invalid length <length>, expected <expected>"
  kNoUntaggedMatch,  // "data did not match any variant of untagged enum <name>"
  // The interpreter holds an exception that must reach the caller unchanged
  // (KeyboardInterrupt, SystemExit): nothing may be tried after it, and the
  // boundary raises the pending exception itself instead of a text.
  kPending,
};

// One reading failure. Converts to its text (for tests and messages); the
// Python boundary renders it once.
//
// A failure is one pointer wide: most failures are made and dropped by an
// untagged union trying its alternatives, and every reader passes its
// Result up through several frames, so the details live on the heap and a
// move copies the kind and a pointer. A text without details is empty.
class Message {
 public:
  Message();
  // A text of the reader's own.
  Message(const char* text);  // NOLINT: a literal reads as its text
  Message(const Message& other);
  Message& operator=(const Message& other);
  Message(Message&& other) noexcept;
  Message& operator=(Message&& other) noexcept;
  ~Message();

  static Message text(std::string text);
  static Message missing_field(std::string_view name);
  static Message duplicate_field(std::string_view name);
  // `got` is copied; `names` must be static.
  static Message unknown_variant(std::string_view got, std::span<const std::string_view> names);
  static Message invalid_type(Unexpected unexpected, Expected expected);
  static Message invalid_value(Unexpected unexpected, Expected expected);
  static Message invalid_length(size_t length, Expected expected);
  static Message no_untagged_match(std::string_view type_name);
  static Message pending();

  ErrorKind kind() const { return kind_; }
  // Whether every later attempt must stop (kPending).
  bool fatal() const { return kind() == ErrorKind::kPending; }

  std::string render() const;
  operator std::string() const { return render(); }  // NOLINT: reads as its text

  friend bool operator==(const Message& m, std::string_view text) { return m.render() == text; }
  friend std::string operator+(std::string lhs, const Message& m) { return lhs + m.render(); }
  friend std::string operator+(const Message& m, std::string_view rhs) {
    return m.render() + std::string(rhs);
  }
  friend std::ostream& operator<<(std::ostream& os, const Message& m);

 private:
  struct Details;
  explicit Message(ErrorKind kind);

  ErrorKind kind_ = ErrorKind::kText;
  std::unique_ptr<Details> d_;
};

// While an untagged union tries an alternative, every failure met in that
// time is dropped unread: the union reports its own no-match failure, and
// only a pending interpreter exception (which carries no text) ends the
// tries. A failure made while one of these is alive therefore keeps its
// kind only, copying no text and allocating nothing; rendered, it is empty.
class DroppedFailures {
 public:
  DroppedFailures() { ++depth_; }
  ~DroppedFailures() { --depth_; }
  DroppedFailures(const DroppedFailures&) = delete;
  DroppedFailures& operator=(const DroppedFailures&) = delete;

  static bool active() { return depth_ > 0; }

 private:
  static thread_local int depth_;
};

// A failure to read or write a record.
struct Error {
  Message message;
};
template <class T>
using Result = base::Result<T, Error>;
using Status = Result<base::Unit>;
inline Status ok() { return base::Unit{}; }
inline base::Err<Error> fail(Message message) { return base::err(Error{std::move(message)}); }
inline base::Err<Error> fail(std::string text) { return fail(Message::text(std::move(text))); }
inline base::Err<Error> fail(const char* text) { return fail(Message::text(text)); }

namespace text {
// "missing field `x`"
std::string missing_field(std::string_view name);
// "duplicate field `x`"
std::string duplicate_field(std::string_view name);
// "unknown variant `x`, expected `a`" / "..., expected `a` or `b`" /
// "..., expected one of `a`, `b`, `c`"
std::string unknown_variant(std::string_view got, std::span<const std::string_view> names);
// "unknown field `x`, ..." is never produced: unknown keys are ignored.
// "invalid type: <unexpected>, expected <expected>"
std::string invalid_type(std::string_view unexpected, std::string_view expected);
// "invalid value: <unexpected>, expected <expected>"
std::string invalid_value(std::string_view unexpected, std::string_view expected);
// "invalid length N, expected <expected>"
std::string invalid_length(size_t length, std::string_view expected);
// "data did not match any variant of untagged enum T"
std::string no_untagged_match(std::string_view type_name);
// Unexpected-value descriptions, as in serde-style texts: "integer `5`",
// "floating point `1.5`", "string \"x\"", "boolean `true`", "null", "sequence", "map".
std::string unexpected_i64(int64_t v);
std::string unexpected_u64(uint64_t v);
// "integer `N` as i128" / "integer `N` as u128", for integers beyond 64 bits.
std::string unexpected_i128(__int128 v);
std::string unexpected_u128(unsigned __int128 v);
std::string unexpected_f64(double v);
std::string unexpected_str(std::string_view s);
std::string unexpected_bool(bool b);
// "struct X with N elements" (" element" for one)
std::string struct_with_elements(std::string_view expecting, size_t n);
// "N elements in sequence" (" element in sequence" for one)
std::string elements_in_sequence(size_t n);
}  // namespace text

}  // namespace record

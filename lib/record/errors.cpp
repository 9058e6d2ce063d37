/*
 * Builds the text of failures when reading records. record::text holds the wording for each
 * failure, while Expected and Unexpected describe the two sides of a type or value mismatch.
 * Message stores a failure's kind and its details, and render() turns them into text when asked.
 * While DroppedFailures is active on the thread, Message allocates no details and Unexpected::str
 * keeps no copy, so such a failure renders empty, or as "interrupted" when it is pending.
 */
#include "lib/record/errors.hpp"

#include <ostream>

#include "lib/json/write.hpp"

namespace record::text {

std::string missing_field(std::string_view name) {
  return "missing field `" + std::string(name) + "`";
}

std::string duplicate_field(std::string_view name) {
  return "duplicate field `" + std::string(name) + "`";
}

// Wording depends on how many names there are. Got x with names a and b gives "unknown variant
// `x`, expected `a` or `b`". Three or more names give "expected one of `a`, `b`, `c`", and none
// gives "expected nothing".
std::string unknown_variant(std::string_view got, std::span<const std::string_view> names) {
  std::string out = "unknown variant `" + std::string(got) + "`, expected ";
  if (names.empty()) return out + "nothing";
  if (names.size() == 1) return out + "`" + std::string(names[0]) + "`";
  if (names.size() == 2) {
    return out + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  }
  out += "one of ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += "`";
    out += names[i];
    out += "`";
  }
  return out;
}

std::string invalid_type(std::string_view unexpected, std::string_view expected) {
  return "invalid type: " + std::string(unexpected) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view unexpected, std::string_view expected) {
  return "invalid value: " + std::string(unexpected) + ", expected " + std::string(expected);
}

std::string invalid_length(size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string no_untagged_match(std::string_view type_name) {
  return "data did not match any variant of untagged enum " + std::string(type_name);
}

std::string unexpected_i64(int64_t v) { return "integer `" + std::to_string(v) + "`"; }
std::string unexpected_u64(uint64_t v) { return "integer `" + std::to_string(v) + "`"; }

namespace {
// Takes decimal digits off the low end and prepends each one. The do-while makes zero yield "0".
std::string digits128(unsigned __int128 v) {
  std::string out;
  do {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  return out;
}
}  // namespace

std::string unexpected_i128(__int128 v) {
  // The magnitude as unsigned, so that the most negative value negates cleanly.
  const auto bits = static_cast<unsigned __int128>(v);
  // For example, -5 gives bits of 2^128-5, and ~bits+1 gives 5.
  const unsigned __int128 magnitude = v < 0 ? ~bits + 1 : bits;
  return "integer `" + std::string(v < 0 ? "-" : "") + digits128(magnitude) + "` as i128";
}
std::string unexpected_u128(unsigned __int128 v) {
  return "integer `" + digits128(v) + "` as u128";
}
std::string unexpected_f64(double v) {
  std::string digits;
  json::write_f64(v, digits);
  // When the JSON writer renders the value as null, the text names the value instead: NaN (the
  // only value where v != v), then -inf or inf by sign.
  if (digits == "null") digits = v != v ? "NaN" : (v < 0 ? "-inf" : "inf");
  return "floating point `" + digits + "`";
}
std::string unexpected_str(std::string_view s) {
  std::string out = "string ";
  // The value appears as a JSON string literal, quoted and escaped by the writer.
  json::write_string(s, out);
  return out;
}
std::string unexpected_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

// For example, ("struct P", 1) gives "struct P with 1 element", and a count of 2 gives "elements".
std::string struct_with_elements(std::string_view expecting, size_t n) {
  return std::string(expecting) + " with " + std::to_string(n) +
         (n == 1 ? " element" : " elements");
}

std::string elements_in_sequence(size_t n) {
  return std::to_string(n) + (n == 1 ? " element in sequence" : " elements in sequence");
}

}  // namespace record::text

namespace record {

// Named forms return their prefix followed by the name. kPlain falls through to a with_elements_of
// check: when set, it renders the name in that form and appends the count. For example, kStruct
// with name P and count 2 gives "struct P with 2 elements".
std::string Expected::render() const {
  switch (form) {
    case Form::kPlain:
      break;
    case Form::kStruct:
      return "struct " + std::string(name);
    case Form::kStructVariant:
      return "struct variant " + std::string(name);
    case Form::kEnum:
      return "enum " + std::string(name);
    case Form::kTaggedEnum:
      return "internally tagged enum " + std::string(name);
    case Form::kVariantIndex:
      return "variant index 0 <= i < " + std::to_string(count);
    case Form::kElementsInSequence:
      return text::elements_in_sequence(count);
  }
  if (with_elements_of != Form::kPlain) {
    return text::struct_with_elements(Expected(with_elements_of, name).render(), count);
  }
  return std::string(name);
}

// Keeps only a view, so the text must outlive the Unexpected, as the fixed strings passed in
// content.cpp do.
Unexpected Unexpected::text(std::string_view static_text) {
  Unexpected u;
  u.view_ = static_text;
  return u;
}
// Clears view_ because render() returns owned_ whenever view_ is empty.
Unexpected Unexpected::owned_text(std::string text) {
  Unexpected u;
  u.owned_ = std::move(text);
  u.view_ = {};
  return u;
}
Unexpected Unexpected::boolean(bool v) {
  Unexpected u;
  u.kind_ = Kind::kBool;
  u.b_ = v;
  return u;
}
Unexpected Unexpected::i64(int64_t v) {
  Unexpected u;
  u.kind_ = Kind::kI64;
  u.i_ = v;
  return u;
}
Unexpected Unexpected::u64(uint64_t v) {
  Unexpected u;
  u.kind_ = Kind::kU64;
  u.u_ = v;
  return u;
}
Unexpected Unexpected::i128(__int128 v) {
  Unexpected u;
  u.kind_ = Kind::kI128;
  u.i128_ = v;
  return u;
}
Unexpected Unexpected::u128(unsigned __int128 v) {
  Unexpected u;
  u.kind_ = Kind::kU128;
  u.u128_ = v;
  return u;
}
Unexpected Unexpected::f64(double v) {
  Unexpected u;
  u.kind_ = Kind::kF64;
  u.f_ = v;
  return u;
}
Unexpected Unexpected::str(std::string_view v) {
  Unexpected u;
  u.kind_ = Kind::kStr;
  // While failures are dropped, nothing is copied, and render() then quotes an empty string.
  if (!DroppedFailures::active()) u.owned_ = std::string(v);
  return u;
}

std::string Unexpected::render() const {
  switch (kind_) {
    case Kind::kText:
      return view_.empty() ? owned_ : std::string(view_);
    case Kind::kBool:
      return text::unexpected_bool(b_);
    case Kind::kI64:
      return text::unexpected_i64(i_);
    case Kind::kU64:
      return text::unexpected_u64(u_);
    case Kind::kI128:
      return text::unexpected_i128(i128_);
    case Kind::kU128:
      return text::unexpected_u128(u128_);
    case Kind::kF64:
      return text::unexpected_f64(f_);
    case Kind::kStr:
      return text::unexpected_str(owned_);
  }
  return {};
}

// Only the fields used by the message's ErrorKind are set. The names and name views must outlive
// the message.
struct Message::Details {
  std::string_view name;                    // field or type name
  std::span<const std::string_view> names;  // kUnknownVariant
  size_t length = 0;                        // kInvalidLength
  Unexpected unexpected;
  Expected expected;
  std::string owned;  // kText: the text; kUnknownVariant: the name given
};

thread_local int DroppedFailures::depth_ = 0;

Message::Message() = default;
// Details are allocated only when failures are not being dropped. Every factory below checks d_
// before filling it.
Message::Message(ErrorKind kind)
    : kind_(kind), d_(DroppedFailures::active() ? nullptr : std::make_unique<Details>()) {}
Message::Message(const char* text) : Message(ErrorKind::kText) {
  if (d_) d_->owned = text;
}
// Deep-copies the details. A message without details copies as one without details.
Message::Message(const Message& other)
    : kind_(other.kind_), d_(other.d_ ? std::make_unique<Details>(*other.d_) : nullptr) {}
Message& Message::operator=(const Message& other) {
  // Self-assignment leaves the message unchanged.
  if (this != &other) {
    kind_ = other.kind_;
    d_ = other.d_ ? std::make_unique<Details>(*other.d_) : nullptr;
  }
  return *this;
}
Message::Message(Message&& other) noexcept = default;
Message& Message::operator=(Message&& other) noexcept = default;
Message::~Message() = default;

Message Message::text(std::string text) {
  Message m(ErrorKind::kText);
  if (m.d_) m.d_->owned = std::move(text);
  return m;
}
Message Message::missing_field(std::string_view name) {
  Message m(ErrorKind::kMissingField);
  // The name is viewed, not copied, so it must outlive the message; duplicate_field and
  // no_untagged_match keep their names the same way.
  if (m.d_) m.d_->name = name;
  return m;
}
Message Message::duplicate_field(std::string_view name) {
  Message m(ErrorKind::kDuplicateField);
  if (m.d_) m.d_->name = name;
  return m;
}
Message Message::unknown_variant(std::string_view got, std::span<const std::string_view> names) {
  Message m(ErrorKind::kUnknownVariant);
  if (m.d_) {
    // The given name is copied into `owned`. `names` is only viewed and must outlive the message.
    m.d_->owned = std::string(got);
    m.d_->names = names;
  }
  return m;
}
Message Message::invalid_type(Unexpected unexpected, Expected expected) {
  Message m(ErrorKind::kInvalidType);
  if (m.d_) {
    m.d_->unexpected = std::move(unexpected);
    m.d_->expected = expected;
  }
  return m;
}
Message Message::invalid_value(Unexpected unexpected, Expected expected) {
  // Reuses invalid_type's fields and changes only the kind, and with it the wording.
  Message m = invalid_type(std::move(unexpected), expected);
  m.kind_ = ErrorKind::kInvalidValue;
  return m;
}
Message Message::invalid_length(size_t length, Expected expected) {
  Message m(ErrorKind::kInvalidLength);
  if (m.d_) {
    m.d_->length = length;
    m.d_->expected = expected;
  }
  return m;
}
Message Message::no_untagged_match(std::string_view type_name) {
  Message m(ErrorKind::kNoUntaggedMatch);
  if (m.d_) m.d_->name = type_name;
  return m;
}
Message Message::pending() { return Message(ErrorKind::kPending); }

std::string Message::render() const {
  // Without details, only a pending failure has text; every other kind renders empty.
  if (!d_) return kind_ == ErrorKind::kPending ? "interrupted" : std::string();
  const Details& d = *d_;
  switch (kind_) {
    case ErrorKind::kText:
      return d.owned;
    case ErrorKind::kMissingField:
      return text::missing_field(d.name);
    case ErrorKind::kDuplicateField:
      return text::duplicate_field(d.name);
    case ErrorKind::kUnknownVariant:
      return text::unknown_variant(d.owned, d.names);
    case ErrorKind::kInvalidType:
      return text::invalid_type(d.unexpected.render(), d.expected.render());
    case ErrorKind::kInvalidValue:
      return text::invalid_value(d.unexpected.render(), d.expected.render());
    case ErrorKind::kInvalidLength:
      return text::invalid_length(d.length, d.expected.render());
    case ErrorKind::kNoUntaggedMatch:
      return text::no_untagged_match(d.name);
    case ErrorKind::kPending:
      return "interrupted";
  }
  // Reached only for a kind outside the listed ones.
  return d.owned;
}

std::ostream& operator<<(std::ostream& os, const Message& m) { return os << m.render(); }

}  // namespace record

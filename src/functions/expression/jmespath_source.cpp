/*
 * Shows a jmespath::Value to the record readers as a StrictSource. Each typed read checks the
 * engine type and either returns the value or an invalid-type error that names what was found,
 * through describe. Arrays and objects are walked by ArrayAccess and ObjectAccess, which create
 * child sources sharing one too_deep flag. Every step into a child first checks the native stack,
 * so nesting is limited by the stack's room rather than by a fixed count. buffer copies the whole
 * value into record::Content through the recursive content_of.
 */
#include "src/functions/expression/jmespath_source.hpp"

#include <cmath>

#include "lib/base/native_stack.hpp"
#include "lib/record/errors.hpp"

namespace functions::expression::jmespath_source {
namespace {

using jmespath::Type;
using record::Content;
using record::Key;
using record::Status;
using record::Unexpected;

// Whether a read may go one level deeper; else notes that it may not.
bool room_below(bool& too_deep) {
  // The flag is shared by reference among all sources of one read, so after the error comes back
  // the caller can see that depth, not shape, stopped the read.
  if (base::NativeStack::has_room(base::NativeStack::floor())) return true;
  too_deep = true;
  return false;
}

// Every stack-shortage failure carries the kTooDeep text.
Status stopped() { return record::fail(std::string(kTooDeep)); }

class ArrayAccess final : public record::SeqAccess {
 public:
  ArrayAccess(const jmespath::Array& items, bool& too_deep) : items_(items), too_deep_(too_deep) {}
  size_t size() const override { return items_.size(); }
  record::Result<bool> next(base::FunctionRef<Status(record::Source&)> item) override {
    if (i_ >= items_.size()) return false;
    // The stack is checked before the child source exists, so the item callback never runs without
    // room.
    if (!room_below(too_deep_)) return base::err(stopped().error());
    // i_ moves forward before the callback runs, so an item whose read fails is not offered again.
    JmespathSource s(items_[i_++], too_deep_);
    auto st = item(s);
    if (!st.ok()) return base::err(std::move(st).error());
    return true;
  }

 private:
  const jmespath::Array& items_;
  bool& too_deep_;
  size_t i_ = 0;
};

class ObjectAccess final : public record::MapAccess {
 public:
  ObjectAccess(const jmespath::Members& members, bool& too_deep)
      : members_(members), too_deep_(too_deep) {}
  size_t size() const override { return members_.size(); }
  record::Result<bool> next(base::FunctionRef<Status(const Key&, record::Source&)> entry) override {
    if (i_ >= members_.size()) return false;
    if (!room_below(too_deep_)) return base::err(stopped().error());
    const jmespath::Member& m = members_[i_++];
    JmespathSource s(m.value, too_deep_);
    // Engine keys are always text, so the key is a string key with index 0.
    auto st = entry(Key{Key::Kind::kStr, m.key, 0}, s);
    if (!st.ok()) return base::err(std::move(st).error());
    return true;
  }

 private:
  const jmespath::Members& members_;
  bool& too_deep_;
  size_t i_ = 0;
};

// Used for enum indices, where a negative integer cannot name a variant.
bool non_negative(const jmespath::Value& v) {
  return v.type() == Type::kU64 || (v.type() == Type::kI64 && v.as_i64() >= 0);
}

// The value as named in "invalid type" texts (record::describe of its
// buffered form).
Unexpected describe(const jmespath::Value& v) {
  // Checked before the type switch because a non-finite float has type kF64 but must be named as
  // none, as reads_as_none reads it.
  if (reads_as_none(v)) return Unexpected::text("unit value");
  switch (v.type()) {
    case Type::kBool:
      return Unexpected::boolean(v.as_bool());
    case Type::kI64:
      if (v.as_i64() < 0) return Unexpected::i64(v.as_i64());
      // A non-negative i64 is named as u64, matching how read_any and content_of read it. For
      // example, i64 3 is reported as u64 3.
      return Unexpected::u64(static_cast<uint64_t>(v.as_i64()));
    case Type::kU64:
      return Unexpected::u64(v.as_u64());
    case Type::kF64:
      return Unexpected::f64(v.as_f64());
    case Type::kString:
      return Unexpected::str(v.as_string());
    case Type::kArray:
      return Unexpected::text("sequence");
    // Covers every type left after the cases above, objects among them.
    default:
      return Unexpected::text("map");
  }
}

Status invalid(const jmespath::Value& v, record::Expected expected) {
  return record::fail(record::Message::invalid_type(describe(v), expected));
}

// False where the thread's stack runs short.
bool content_of(const jmespath::Value& v, bool& too_deep, Content& out) {
  // None is tested first, so NaN or an expression reference never reaches the type switch.
  if (reads_as_none(v)) {
    out = Content();
    return true;
  }
  switch (v.type()) {
    case Type::kBool:
      out = Content(v.as_bool());
      return true;
    case Type::kI64:
      if (v.as_i64() < 0) {
        out = Content(v.as_i64());
      } else {
        out = Content(static_cast<uint64_t>(v.as_i64()));
      }
      return true;
    case Type::kU64:
      out = Content(v.as_u64());
      return true;
    case Type::kF64:
      out = Content(v.as_f64());
      return true;
    case Type::kString:
      out = Content(v.as_string());
      return true;
    case Type::kArray: {
      // The stack is checked once per container level, before that level's storage is allocated.
      if (!room_below(too_deep)) return false;
      record::ContentSeq items(v.as_array().size());
      for (size_t i = 0; i < items.size(); ++i) {
        if (!content_of(v.as_array()[i], too_deep, items[i])) return false;
      }
      out = Content(std::move(items));
      return true;
    }
    default: {
      if (!room_below(too_deep)) return false;
      record::ContentMap entries;
      entries.reserve(v.as_object().size());
      for (const jmespath::Member& m : v.as_object()) {
        Content value;
        if (!content_of(m.value, too_deep, value)) return false;
        // Keys become string content in the engine's member order.
        entries.emplace_back(Content(m.key), std::move(value));
      }
      out = Content(std::move(entries));
      return true;
    }
  }
}

}  // namespace

bool reads_as_none(const jmespath::Value& v) {
  // For example, an f64 NaN or infinity reads as none, the same as JSON null.
  return v.is_null() || v.is_expref() || (v.type() == Type::kF64 && !std::isfinite(v.as_f64()));
}

Status JmespathSource::read_any(record::Visitor& v) {
  if (reads_as_none(v_)) return v.visit_none();
  switch (v_.type()) {
    case Type::kBool:
      return v.visit_bool(v_.as_bool());
    case Type::kI64:
      if (v_.as_i64() < 0) return v.visit_i64(v_.as_i64());
      return v.visit_u64(static_cast<uint64_t>(v_.as_i64()));
    case Type::kU64:
      return v.visit_u64(v_.as_u64());
    case Type::kF64:
      return v.visit_f64(v_.as_f64());
    case Type::kString:
      return v.visit_str(v_.as_string());
    case Type::kArray: {
      ArrayAccess items(v_.as_array(), too_deep_);
      return v.visit_seq(items);
    }
    default: {
      ObjectAccess members(v_.as_object(), too_deep_);
      return v.visit_map(members);
    }
  }
}

bool JmespathSource::is_none() { return reads_as_none(v_); }

record::Result<bool> JmespathSource::read_bool() {
  // The read is strict: a number or string is never converted to a boolean.
  if (v_.is_bool()) return v_.as_bool();
  return base::err(invalid(v_, "a boolean").error());
}

record::Result<__int128> JmespathSource::read_integer(std::string_view expected) {
  // An __int128 holds the full u64 range and negative i64 values alike. Floats are rejected even
  // when integral, so 2.0 fails here.
  if (v_.type() == Type::kU64) return static_cast<__int128>(v_.as_u64());
  if (v_.type() == Type::kI64) return static_cast<__int128>(v_.as_i64());
  return base::err(invalid(v_, expected).error());
}

record::Result<double> JmespathSource::read_f64() {
  // Integers are accepted and widened to double. Non-finite floats are rejected first, because
  // they would otherwise pass is_number.
  if (!reads_as_none(v_) && v_.is_number()) return v_.number_as_f64();
  return base::err(invalid(v_, "f64").error());
}

record::Result<std::string> JmespathSource::read_string() {
  if (v_.is_string()) return v_.as_string();
  return base::err(invalid(v_, "a string").error());
}

Status JmespathSource::read_enum(
    record::Expected expected,
    base::FunctionRef<Status(const Key&, record::Source* payload)> variant) {
  // There are three accepted forms: a string names a unit variant, a non-negative integer names
  // one by index, and a single-key object names one with a payload.
  if (v_.is_string()) return variant(Key{Key::Kind::kStr, v_.as_string(), 0}, nullptr);
  if (non_negative(v_)) {
    const uint64_t index =
        v_.type() == Type::kU64 ? v_.as_u64() : static_cast<uint64_t>(v_.as_i64());
    return variant(Key{Key::Kind::kIndex, {}, index}, nullptr);
  }
  if (v_.is_object()) {
    const jmespath::Members& members = v_.as_object();
    // An object with zero keys, or with two or more, fails as an invalid value rather than an
    // invalid type.
    if (members.size() != 1) {
      return record::fail(
          record::Message::invalid_value(Unexpected::text("map"), "map with a single key"));
    }
    if (!room_below(too_deep_)) return stopped();
    JmespathSource payload(members[0].value, too_deep_);
    // The payload pointer refers to a local and is valid only during this variant call.
    return variant(Key{Key::Kind::kStr, members[0].key, 0}, &payload);
  }
  return invalid(v_, expected);
}

record::Result<Content> JmespathSource::buffer() {
  Content out;
  // content_of returns false only when the stack runs short, and it has already set too_deep_ by
  // then.
  if (!content_of(v_, too_deep_, out)) return base::err(stopped().error());
  return out;
}

record::Probe JmespathSource::probe(std::string_view name,
                                    base::FunctionRef<bool(record::Source&)> accept) {
  // A null or other none value, and any non-object, reports kNotMap.
  if (reads_as_none(v_) || !v_.is_object()) return record::Probe::kNotMap;
  const jmespath::Value* found = v_.find(name);
  if (!found) return record::Probe::kAbsent;
  // A stack shortage reports kRejected like a failed accept, but too_deep_ is set, which tells the
  // two apart.
  if (!room_below(too_deep_)) return record::Probe::kRejected;
  JmespathSource value(*found, too_deep_);
  return accept(value) ? record::Probe::kAccepted : record::Probe::kRejected;
}

// The kind content_of gives the value; an integer's sign is left to the reader.
record::Kinds JmespathSource::kinds() {
  if (reads_as_none(v_)) return record::kind_bit(Content::Kind::kNone);
  switch (v_.type()) {
    case Type::kBool:
      return record::kind_bit(Content::Kind::kBool);
    case Type::kI64:
    case Type::kU64:
      // Both engine integer types report every integer kind, because the reader settles the sign
      // from the value.
      return record::kIntegerKinds;
    case Type::kF64:
      return record::kind_bit(Content::Kind::kF64);
    case Type::kString:
      return record::kind_bit(Content::Kind::kString);
    case Type::kArray:
      return record::kind_bit(Content::Kind::kSeq);
    default:
      return record::kind_bit(Content::Kind::kMap);
  }
}

}  // namespace functions::expression::jmespath_source

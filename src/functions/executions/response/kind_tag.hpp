// The kind tag of a function execution (scalar or vector), chunk or final.
//
// Read as the framework reads a name-only enumeration (its text, or a
// one-entry map keyed by it); in buffered content also as a bare byte
// string holding the text, or as the bare position number of the value (0
// or 1), a larger number failing with the invalid-value text "variant index
// 0 <= i < 2".
#pragma once

#include "lib/record/record.hpp"

namespace functions::executions::response::kind_tag {

template <record::NamedEnum E>
struct KindTag {
  static constexpr size_t kCount = record::EnumNames<E>::names.size();

  static record::Result<E> read(record::Source& s) {
    const record::Content* c = s.content();
    if (c && c->kind() == record::Content::Kind::kU64) return at(c->as_u64());
    if (c && c->kind() == record::Content::Kind::kI64 && c->as_i64() >= 0) {
      return at(static_cast<uint64_t>(c->as_i64()));
    }
    if (c && c->kind() == record::Content::Kind::kBytes) {
      const record::Content text(c->as_bytes().data);
      record::ContentSource as_text(text);
      return record::Traits<E>::read(as_text);
    }
    return record::Traits<E>::read(s);
  }
  static record::Result<E> at(uint64_t position) {
    if (position < kCount) return static_cast<E>(position);
    return record::fail(record::Message::invalid_value(
        record::Unexpected::u64(position),
        record::Expected(record::Expected::Form::kVariantIndex, {}, kCount)));
  }
  static void write(E v, record::Sink& s) { record::Traits<E>::write(v, s); }
};

}  // namespace functions::executions::response::kind_tag

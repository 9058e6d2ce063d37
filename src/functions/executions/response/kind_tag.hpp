// The kind tag of a function execution (scalar or vector), chunk or final.
//
// Read as the framework reads a name-only enumeration (its text, or a
// one-entry map keyed by it); in buffered content also as a bare byte
// string holding the text, or as the bare position number of the value (0
// or 1), a larger number failing with the invalid-value text "variant index
// 0 <= i < 2".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lib/record/record.hpp"

namespace functions::executions::response::kind_tag {

template <record::NamedEnum E>
struct KindTag {
  static constexpr size_t kCount = record::EnumNames<E>::names.size();

  static record::Result<E> read(record::Source& s) {
    if (s.lenient()) return record::Traits<E>::read(s);
    BareForms bare;
    QUORUM_CHECK(s.read_any(bare));
    if (bare.position) return at(*bare.position);
    if (bare.text) {
      const record::Content text(std::move(*bare.text));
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

 private:
  // Notes the bare forms that only buffered content's rules allow; every
  // other value is left to the enumeration's own reader.
  class BareForms final : public record::Visitor {
   public:
    record::Expected expecting() const override { return "any value"; }
    record::Status visit_none() override { return record::ok(); }
    record::Status visit_bool(bool) override { return record::ok(); }
    record::Status visit_i64(int64_t v) override {
      if (v >= 0) position = static_cast<uint64_t>(v);
      return record::ok();
    }
    record::Status visit_u64(uint64_t v) override {
      position = v;
      return record::ok();
    }
    record::Status visit_f64(double) override { return record::ok(); }
    record::Status visit_str(std::string_view) override { return record::ok(); }
    record::Status visit_bytes(std::string_view v) override {
      text = std::string(v);
      return record::ok();
    }
    record::Status visit_seq(record::SeqAccess&) override { return record::ok(); }
    record::Status visit_map(record::MapAccess&) override { return record::ok(); }

    std::optional<uint64_t> position;
    std::optional<std::string> text;
  };
};

}  // namespace functions::executions::response::kind_tag

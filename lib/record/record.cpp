/*
 * Implements the compiled parts of reading and writing: identifying union variants and name-only
 * enumerations, reading a tagged union's tag while buffering the rest, reading lists and maps
 * through type-erased operation tables, and converting free JSON values to and from Sources, Sinks
 * and Content. Each reader builds a Visitor and hands it to a Source read call, which calls back
 * the visit method for the kind of value it holds. The visitor either stores its result in a
 * public field (index, rest, out) or writes straight into the target through the ops pointers.
 * match_variant is shared by IdentifierVisitor and read_name, so keys given as text, bytes or a
 * position number fail with the same messages.
 */
#include "lib/record/record.hpp"

#include <cmath>
#include <string>
#include <unordered_map>

namespace record {
namespace detail {
namespace {

// `s` with every ill-formed sequence (a maximal prefix of a well-formed one,
// or a single byte) replaced by U+FFFD, for naming bytes in a text.
std::string utf8_lossy(std::string_view s) {
  // len is the sequence length the lead byte announces, and stays 0 for bytes that never lead
  // (0x80 to 0xC1, 0xF5 to 0xFF). lo and hi narrow only the second byte: E0 needs A0 or more (no
  // overlong forms), ED at most 9F (no surrogates), F0 at least 90, and F4 at most 8F (nothing
  // past U+10FFFF).
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  std::string out;
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    size_t good = len == 0 ? 0 : 1;  // bytes of a well-formed prefix
    // Grows the prefix until a byte breaks it or the input ends. For example, a trailing E2 82
    // gives len 3, and good stops at 2 because the input ends there.
    while (good > 0 && good < len && i + good < n) {
      const unsigned char b = p[i + good];
      if (good == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) break;
      ++good;
    }
    if (good == len && len > 0) {
      out.append(s.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // An invalid lead consumes one byte. A broken prefix consumes only its good bytes, so the
      // byte that broke it is read again as a lead. For example, E2 41 gives one U+FFFD and then
      // keeps 'A'.
      i += good == 0 ? 1 : good;
    }
  }
  return out;
}

}  // namespace

// Text and bytes match by exact equality against names in order, so the first equal name wins. A
// position matches when it is below the count of names: with 3 names, 2 gives 2 and 3 fails. Any
// other key kind fails as an invalid type.
Result<size_t> match_variant(const Key& key, std::span<const std::string_view> names) {
  switch (key.kind) {
    case Key::Kind::kStr:
    case Key::Kind::kBytes:
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == key.text) return i;
      }
      // Bytes need not be UTF-8, so only the failure text gets their lossy form. Matching uses the
      // raw bytes.
      if (key.kind == Key::Kind::kBytes) {
        return fail(Message::unknown_variant(utf8_lossy(key.text), names));
      }
      return fail(Message::unknown_variant(key.text, names));
    case Key::Kind::kIndex:
      if (key.index < names.size()) return static_cast<size_t>(key.index);
      return fail(Message::invalid_value(
          Unexpected::u64(key.index), Expected(Expected::Form::kVariantIndex, {}, names.size())));
    case Key::Kind::kOther:
      break;
  }
  return fail(
      Message::invalid_type(Unexpected::owned_text(std::string(key.text)), "variant identifier"));
}

// A negative number fails outright. Any other value takes the same position path as an unsigned
// one.
Status IdentifierVisitor::visit_i64(int64_t v) {
  if (v < 0) return invalid(Unexpected::i64(v));
  return visit_u64(static_cast<uint64_t>(v));
}

Status IdentifierVisitor::visit_u64(uint64_t v) {
  Key key{Key::Kind::kIndex, {}, v};
  auto r = match_variant(key, names_);
  if (!r.ok()) return base::err(std::move(r).error());
  // index changes only on success. After a failure it keeps its earlier value, so callers must
  // check the status first.
  index = r.value();
  return ok();
}
Status IdentifierVisitor::visit_str(std::string_view v) {
  auto r = match_variant(Key{Key::Kind::kStr, v, 0}, names_);
  if (!r.ok()) return base::err(std::move(r).error());
  index = r.value();
  return ok();
}
Status IdentifierVisitor::visit_bytes(std::string_view v) {
  auto r = match_variant(Key{Key::Kind::kBytes, v, 0}, names_);
  if (!r.ok()) return base::err(std::move(r).error());
  index = r.value();
  return ok();
}

namespace {
// Accepts a unit payload: none, or a map with no entries. A non-empty map fails, naming "map".
class UnitPayloadVisitor final : public Visitor {
 public:
  Expected expecting() const override { return "unit"; }
  Status visit_none() override { return ok(); }
  Status visit_map(MapAccess& map) override {
    if (map.size() == 0) return ok();
    return invalid(Unexpected::text("map"));
  }
};
}  // namespace

// payload must be non-null. read_name calls this only after checking it.
Status check_unit_payload(Source* payload) {
  UnitPayloadVisitor v;
  return payload->read_any(v);
}

// read_enum calls back once, with the key and a payload that is null for a bare value. The
// callback's match is copied into out, which is returned after read_enum succeeds.
Result<size_t> read_name(Source& s, std::span<const std::string_view> names) {
  size_t out = 0;
  QUORUM_CHECK(s.read_enum("string or map", [&](const Key& key, Source* payload) -> Status {
    // A bare value from a strict source must be a string. For example, a bare 2 fails as invalid
    // type u64 2, expected "string or map". A lenient source lets bytes and positions reach
    // match_variant.
    if (!payload && !s.lenient() && key.kind != Key::Kind::kStr) {
      return fail(Message::invalid_type(key.kind == Key::Kind::kIndex
                                            ? Unexpected::u64(key.index)
                                            : Unexpected::text("byte array"),
                                        "string or map"));
    }
    QUORUM_TRY(out, match_variant(key, names));
    // The map form's payload is checked to be unit only when the payload itself is strict.
    if (payload && !payload->lenient()) return check_unit_payload(payload);
    return ok();
  }));
  return out;
}

Expected TaggedVisitor::expecting() const {
  return Expected(Expected::Form::kTaggedEnum, type_name_);
}

// With any_identifier, read_any takes whatever kind the value holds. Otherwise read_identifier
// leaves it to the source which kinds it presents as an identifier.
Result<size_t> read_variant_tag(Source& value, std::span<const std::string_view> names,
                                bool any_identifier) {
  IdentifierVisitor ident(names);
  QUORUM_CHECK(any_identifier ? value.read_any(ident) : value.read_identifier(ident));
  return ident.index;
}

Status TaggedVisitor::read_tag(Source& value) {
  QUORUM_TRY(index, read_variant_tag(value, names_, any_identifier_));
  return ok();
}

// Walks every entry in order. The tag entry is read at once, and every other entry, including
// those before the tag, is buffered with its key into rest. The chosen variant is later read from
// rest.
Status TaggedVisitor::visit_map(MapAccess& map) {
  bool have_tag = false;
  ContentMap entries;
  entries.reserve(map.size());
  for (;;) {
    auto more = map.next([&](const Key& key, Source& value) -> Status {
      // A key given as a position number never counts as the tag.
      if ((key.kind == Key::Kind::kStr || key.kind == Key::Kind::kBytes) && key.text == tag_) {
        if (have_tag) return fail(Message::duplicate_field(tag_));
        have_tag = true;
        return read_tag(value);
      }
      auto c = value.buffer();
      if (!c.ok()) return base::err(std::move(c).error());
      Content k = content_of_key(key);
      entries.emplace_back(std::move(k), std::move(c).value());
      return ok();
    });
    if (!more.ok()) return base::err(std::move(more).error());
    if (!more.value()) break;
  }
  // Checked after the walk, so a map with no tag entry fails only once all its entries have been
  // buffered.
  if (!have_tag) return fail(Message::missing_field(tag_));
  rest = Content(std::move(entries));
  return ok();
}

Status TaggedVisitor::visit_seq(SeqAccess& seq) {
  bool have_tag = false;
  ContentSeq items;
  for (;;) {
    auto more = seq.next([&](Source& item) -> Status {
      // The first item is always the tag. The items after it are buffered in order.
      if (!have_tag) {
        have_tag = true;
        QUORUM_CHECK(read_tag(item));
        // Room for the rest once the tag names a variant.
        items.reserve(reserve_hint(seq.size() - 1));
        return ok();
      }
      auto c = item.buffer();
      if (!c.ok()) return base::err(std::move(c).error());
      items.push_back(std::move(c).value());
      return ok();
    });
    if (!more.ok()) return base::err(std::move(more).error());
    if (!more.value()) break;
  }
  // An empty sequence reaches this point without a tag and fails as a missing field.
  if (!have_tag) return fail(Message::missing_field(tag_));
  rest = Content(std::move(items));
  return ok();
}

}  // namespace detail

namespace {

// A list's sequence form, read item by item into the list (ListOps).
class ListVisitor final : public Visitor {
 public:
  // list_ is the type-erased list. ops_ supplies reserve and read_back, which reads one item onto
  // its end.
  ListVisitor(void* list, const ListOps& ops) : list_(list), ops_(ops) {}
  Expected expecting() const override { return "a sequence"; }
  Status visit_seq(SeqAccess& seq) override {
    ops_.reserve(list_, reserve_hint(seq.size()));
    // A failed item fails the whole list.
    return seq.for_each([&](Source& item) { return ops_.read_back(item, list_); });
  }

 private:
  void* list_;
  const ListOps& ops_;
};

}  // namespace

Status read_list(Source& s, void* list, const ListOps& ops) {
  ListVisitor v(list, ops);
  return s.read_seq(v);
}

namespace {

// A map's entries, read in order into the map (MapOps); a repeated key's
// value replaces the earlier one in its place.
class MapVisitor final : public Visitor {
 public:
  // Maps with at most this many entries find a repeated key by scanning the stored entries. Larger
  // maps use an index of positions.
  static constexpr size_t kLinearLimit = 32;

  MapVisitor(void* map, const MapOps& ops) : map_(map), ops_(ops) {}
  Expected expecting() const override { return "a map"; }
  Status visit_map(MapAccess& map) override {
    ops_.reserve(map_, map.size());
    // Large maps find repeated keys through a hash index, so that reading n
    // entries costs O(n) rather than O(n^2).
    const bool indexed = map.size() > kLinearLimit;
    std::unordered_map<std::string, size_t> positions;
    if (indexed) positions.reserve(map.size());
    const MemberOps& value_ops = *ops_.value;
    return map.for_each([&](const Key& key, Source& value) -> Status {
      // Map keys must be strings. A position number or bytes key fails, naming what it was.
      if (key.kind != Key::Kind::kStr) {
        return fail(Message::invalid_type(key.kind == Key::Kind::kIndex
                                              ? Unexpected::u64(key.index)
                                              : Unexpected::text("byte array"),
                                          "a string key"));
      }
      size_t count = 0;
      // The entries are fetched again for each key, because reading a value may add an entry and
      // move the storage.
      const char* entries = ops_.entries(map_, count);
      // at equal to count means the key was not found and takes the next position.
      size_t at = count;
      if (indexed) {
        // A new key records count as its position. For example, when 5 entries are stored, a first
        // "a" records 5, and a later "a" finds 5 again.
        at = positions.try_emplace(std::string(key.text), count).first->second;
      } else {
        for (size_t i = 0; i < count; ++i) {
          const char* entry = entries + i * ops_.stride;
          if (*reinterpret_cast<const std::string*>(entry + ops_.key_offset) == key.text) {
            at = i;
            break;
          }
        }
      }
      // fresh turns the position and key into the slot that the value is read into.
      return value_ops.read(value_ops, value, ops_.fresh(map_, at, key.text));
    });
  }

 private:
  void* map_;
  const MapOps& ops_;
};

}  // namespace

// read_any lets the source present whatever it holds; only visit_map is handled by this visitor.
Status read_map(Source& s, void* map, const MapOps& ops) {
  MapVisitor v(map, ops);
  return s.read_any(v);
}

// Writes the entries in stored order. Each entry lies stride bytes after the one before it, with
// its key at key_offset and its value at value_offset.
void write_map(const void* map, Sink& s, const MapOps& ops) {
  size_t count = 0;
  const char* entries = ops.entries(map, count);
  s.begin_map(count);
  for (size_t i = 0; i < count; ++i) {
    const char* entry = entries + i * ops.stride;
    s.key(*reinterpret_cast<const std::string*>(entry + ops.key_offset));
    write_value(*ops.value, entry + ops.value_offset, s);
  }
  s.end_map();
}

namespace {

// Builds a json::Value from any source value. takes_bytes returns false.
class JsonVisitor final : public Visitor {
 public:
  Expected expecting() const override { return "any valid JSON value"; }
  bool takes_bytes() const override { return false; }
  Status visit_none() override {
    out = json::Value();
    return ok();
  }
  Status visit_bool(bool v) override {
    out = json::Value(v);
    return ok();
  }
  Status visit_i64(int64_t v) override {
    // Non-negative integers are held as u64 whichever integer form the source gave, as
    // content_from_json does.
    out = v >= 0 ? json::Value(static_cast<uint64_t>(v)) : json::Value(v);
    return ok();
  }
  Status visit_u64(uint64_t v) override {
    out = json::Value(v);
    return ok();
  }
  Status visit_f64(double v) override {
    // A JSON value holds finite numbers only; NaN and the infinities read as null.
    out = std::isfinite(v) ? json::Value(v) : json::Value();
    return ok();
  }
  Status visit_str(std::string_view v) override {
    out = json::Value(v);
    return ok();
  }
  Status visit_seq(SeqAccess& seq) override {
    json::Array items;
    items.reserve(reserve_hint(seq.size()));
    for (;;) {
      auto more = seq.next([&](Source& item) -> Status {
        // Nested values recurse through read_json_value, which makes a fresh JsonVisitor each
        // time.
        QUORUM_TRY(json::Value v, item.read_json_value());
        items.push_back(std::move(v));
        return ok();
      });
      if (!more.ok()) return base::err(std::move(more).error());
      if (!more.value()) break;
    }
    out = json::Value(std::move(items));
    return ok();
  }
  Status visit_map(MapAccess& map) override {
    json::Object members;
    members.reserve(map.size());
    for (;;) {
      auto more = map.next([&](const Key& key, Source& value) -> Status {
        if (key.kind != Key::Kind::kStr) {
          return fail(Message::invalid_type(key.kind == Key::Kind::kIndex
                                                ? Unexpected::u64(key.index)
                                                : Unexpected::text("byte array"),
                                            "a string key"));
        }
        QUORUM_TRY(json::Value item, value.read_json_value());
        members.push_back(std::string(key.text), std::move(item));
        return ok();
      });
      if (!more.ok()) return base::err(std::move(more).error());
      if (!more.value()) break;
    }
    // Repeated keys are all appended while reading, then handed to collapse_repeated_keys once, at
    // the end.
    members.collapse_repeated_keys();
    out = json::Value(std::move(members));
    return ok();
  }

  json::Value out;
};

}  // namespace

Result<json::Value> Source::read_json_value() {
  JsonVisitor v;
  QUORUM_CHECK(read_any(v));
  return std::move(v.out);
}

Result<json::Value> Traits<json::Value>::read(Source& s) { return s.read_json_value(); }

// Arrays and objects announce their size before their items, then recurse on each item.
void Traits<json::Value>::write(const json::Value& v, Sink& s) {
  switch (v.kind()) {
    case json::Kind::kNull:
      return s.null();
    case json::Kind::kBool:
      return s.boolean(v.as_bool());
    case json::Kind::kI64:
      return s.i64(v.as_i64());
    case json::Kind::kU64:
      return s.u64(v.as_u64());
    case json::Kind::kF64:
      return s.f64(v.as_f64());
    case json::Kind::kString:
      return s.string(v.as_string());
    case json::Kind::kArray:
      s.begin_seq(v.as_array().size());
      for (const auto& item : v.as_array()) write(item, s);
      return s.end_seq();
    case json::Kind::kObject:
      s.begin_map(v.as_object().size());
      for (const auto& [k, item] : v.as_object()) {
        s.key(k);
        write(item, s);
      }
      return s.end_map();
  }
}

// Mirrors the reading rules: non-negative i64 becomes u64 content, and object keys become string
// content in the object's order.
Content content_from_json(const json::Value& v) {
  switch (v.kind()) {
    case json::Kind::kNull:
      return Content();
    case json::Kind::kBool:
      return Content(v.as_bool());
    case json::Kind::kI64:
      return v.as_i64() >= 0 ? Content(static_cast<uint64_t>(v.as_i64())) : Content(v.as_i64());
    case json::Kind::kU64:
      return Content(v.as_u64());
    case json::Kind::kF64:
      return Content(v.as_f64());
    case json::Kind::kString:
      return Content(v.as_string());
    case json::Kind::kArray: {
      ContentSeq items;
      items.reserve(v.as_array().size());
      for (const auto& item : v.as_array()) items.push_back(content_from_json(item));
      return Content(std::move(items));
    }
    case json::Kind::kObject: {
      ContentMap entries;
      entries.reserve(v.as_object().size());
      for (const auto& [k, item] : v.as_object()) {
        entries.emplace_back(Content(k), content_from_json(item));
      }
      return Content(std::move(entries));
    }
  }
  // Reached only for a kind outside the cases listed in the switch.
  return Content();
}

}  // namespace record

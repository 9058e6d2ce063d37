/*
 * Reads buffered Content through the Source interface, and builds Content from any Source through
 * the ContentBuilder visitor. ContentSource reads one node by reference. It hands that node's
 * children to visitors through ContentSeqAccess and ContentMapAccess, which wrap each child in a
 * fresh ContentSource on the stack. Map keys travel as Key views made by content_key, and
 * content_of_key turns them back into Content when building. Every reader here borrows the Content
 * it reads, so the tree must stay alive until the read ends.
 */
#include "lib/record/content_source.hpp"

namespace record {
namespace {

// Walks a borrowed ContentSeq once, front to back. next() and for_each() share i_, so calling one
// after the other continues where the first stopped.
class ContentSeqAccess final : public SeqAccess {
 public:
  explicit ContentSeqAccess(const ContentSeq& seq) : seq_(seq) {}
  size_t size() const override { return seq_.size(); }
  // Returns false past the end without calling `item`. Otherwise it advances i_ before the
  // callback, so an item whose read fails still counts as consumed.
  Result<bool> next(base::FunctionRef<Status(Source&)> item) override {
    if (i_ >= seq_.size()) return false;
    ContentSource s(seq_[i_++]);
    auto st = item(s);
    if (!st.ok()) return base::err(std::move(st).error());
    return true;
  }
  // Unlike next(), this advances i_ in the loop step, after the callback has returned.
  Status for_each(base::FunctionRef<Status(Source&)> item) override {
    for (; i_ < seq_.size(); ++i_) {
      ContentSource s(seq_[i_]);
      QUORUM_CHECK(item(s));
    }
    return ok();
  }

 private:
  const ContentSeq& seq_;
  size_t i_ = 0;
};

// The same walk as ContentSeqAccess, over key/value pairs. Each key becomes a Key view through
// content_key before the callback sees it.
class ContentMapAccess final : public MapAccess {
 public:
  explicit ContentMapAccess(const ContentMap& map) : map_(map) {}
  size_t size() const override { return map_.size(); }
  Result<bool> next(base::FunctionRef<Status(const Key&, Source&)> entry) override {
    if (i_ >= map_.size()) return false;
    const auto& [k, v] = map_[i_++];
    // Holds the rendered text of a key that is not a string, bytes or u64. The Key's text is set
    // from it, so it must outlive the callback.
    std::string description;
    Key key = content_key(k, description);
    ContentSource s(v);
    auto st = entry(key, s);
    if (!st.ok()) return base::err(std::move(st).error());
    return true;
  }
  Status for_each(base::FunctionRef<Status(const Key&, Source&)> entry) override {
    // One buffer serves the whole loop. Each such key overwrites it after the previous entry's
    // callback has returned.
    std::string description;
    for (; i_ < map_.size(); ++i_) {
      const auto& [k, v] = map_[i_];
      Key key = content_key(k, description);
      ContentSource s(v);
      QUORUM_CHECK(entry(key, s));
    }
    return ok();
  }

 private:
  const ContentMap& map_;
  size_t i_ = 0;
};

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or code
// points above U+10FFFF).
bool valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // Lead bytes C2 to DF start two-byte forms; C0 and C1 are rejected because they could only
    // give overlong forms. E0 narrows the second byte to A0–BF to rule out overlong forms, and ED
    // caps it at 9F to exclude surrogates. F0 needs at least 90 and F4 at most 8F, which keeps the
    // value within U+10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // A sequence cut short at the end of the input. For example, E2 82 as the last two bytes
    // leaves 2, fewer than the 3 the lead byte promises.
    if (n - i < len) return false;
    // Only the second byte has a narrowed range; any later byte only needs to be a plain
    // continuation byte, 80 to BF.
    if (p[i + 1] < lo || p[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k) {
      if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

Status invalid(const Content& c, Expected expected) {
  return fail(Message::invalid_type(describe(c), expected));
}

}  // namespace

// Converts a Key back into Content for building. Bytes keys become Bytes, position numbers are
// built from key.index, and kOther keys become the unit value, which drops their rendered
// description. Every other kind, text keys among them, becomes a string.
Content content_of_key(const Key& key) {
  switch (key.kind) {
    case Key::Kind::kBytes:
      return Content(Bytes{std::string(key.text)});
    case Key::Kind::kIndex:
      return Content(key.index);
    case Key::Kind::kOther:
      return Content();
    default:
      return Content(std::string(key.text));
  }
}

// String, bytes and u64 content become keys of the matching kind that view the content's own
// storage. Anything else becomes kOther, with its describe() rendering stored in `description`;
// for example, a true boolean key gives "boolean `true`".
Key content_key(const Content& c, std::string& description) {
  Key key;
  switch (c.kind()) {
    case Content::Kind::kString:
      key.kind = Key::Kind::kStr;
      key.text = c.as_string();
      break;
    case Content::Kind::kBytes:
      key.kind = Key::Kind::kBytes;
      key.text = c.as_bytes().data;
      break;
    case Content::Kind::kU64:
      key.kind = Key::Kind::kIndex;
      key.index = c.as_u64();
      break;
    default:
      key.kind = Key::Kind::kOther;
      description = describe(c).render();
      key.text = description;
      break;
  }
  return key;
}

Status ContentSource::read_any(Visitor& v) {
  switch (c_.kind()) {
    case Content::Kind::kNone:
      return v.visit_none();
    case Content::Kind::kBool:
      return v.visit_bool(c_.as_bool());
    case Content::Kind::kU64:
      return v.visit_u64(c_.as_u64());
    case Content::Kind::kI64:
      return v.visit_i64(c_.as_i64());
    case Content::Kind::kF64:
      return v.visit_f64(c_.as_f64());
    case Content::Kind::kString:
      return v.visit_str(c_.as_string());
    case Content::Kind::kBytes: {
      // A visitor that declines bytes sees them as a sequence of u64 byte values. For example, the
      // bytes "AB" arrive as [65, 66].
      if (v.takes_bytes()) return v.visit_bytes(c_.as_bytes().data);
      // values lives on this frame and the accessor borrows it, so the sequence exists only for
      // the duration of visit_seq.
      ContentSeq values;
      values.reserve(c_.as_bytes().data.size());
      for (unsigned char b : c_.as_bytes().data) values.emplace_back(uint64_t{b});
      ContentSeqAccess seq(values);
      return v.visit_seq(seq);
    }
    case Content::Kind::kSeq: {
      ContentSeqAccess seq(c_.as_seq());
      return v.visit_seq(seq);
    }
    case Content::Kind::kMap: {
      ContentMapAccess map(c_.as_map());
      return v.visit_map(map);
    }
  }
  // Reached only when kind() gives no listed Kind.
  return ok();
}

Result<bool> ContentSource::read_bool() {
  if (c_.kind() == Content::Kind::kBool) return c_.as_bool();
  return base::err(invalid(c_, "a boolean").error());
}

// Both integer kinds widen to 128 bits without loss, which leaves the range check to the caller.
// Floats and every other kind fail.
Result<__int128> ContentSource::read_integer(std::string_view expected) {
  if (c_.kind() == Content::Kind::kU64) return static_cast<__int128>(c_.as_u64());
  if (c_.kind() == Content::Kind::kI64) return static_cast<__int128>(c_.as_i64());
  return base::err(invalid(c_, expected).error());
}

// Any number reads as f64. Integers larger in magnitude than 2^53 round to the nearest double; for
// example, 2^53+1 gives 2^53.
Result<double> ContentSource::read_f64() {
  switch (c_.kind()) {
    case Content::Kind::kF64:
      return c_.as_f64();
    case Content::Kind::kU64:
      return static_cast<double>(c_.as_u64());
    case Content::Kind::kI64:
      return static_cast<double>(c_.as_i64());
    default:
      return base::err(invalid(c_, "f64").error());
  }
}

Result<std::string> ContentSource::read_string() {
  if (c_.kind() == Content::Kind::kString) return c_.as_string();
  if (c_.kind() == Content::Kind::kBytes) {
    // Bytes read as a string only when they are valid UTF-8. Otherwise the failure is an invalid
    // value (not an invalid type) that names the byte array.
    if (valid_utf8(c_.as_bytes().data)) return c_.as_bytes().data;
    return fail(Message::invalid_value(Unexpected::text("byte array"), "a string"));
  }
  return base::err(invalid(c_, "a string").error());
}

// A bare string, bytes or u64 names a variant with no payload. A map with exactly one entry names
// the variant by its key and gives the entry's value as the payload; for example, {"A": 1} calls
// variant with key A and a source reading 1.
Status ContentSource::read_enum(Expected expected,
                                base::FunctionRef<Status(const Key&, Source* payload)> variant) {
  std::string description;
  switch (c_.kind()) {
    case Content::Kind::kString:
    case Content::Kind::kBytes:
    case Content::Kind::kU64:
      return variant(content_key(c_, description), nullptr);
    case Content::Kind::kMap: {
      const auto& map = c_.as_map();
      if (map.size() != 1) {
        return fail(Message::invalid_value(Unexpected::text("map"), "map with a single key"));
      }
      // payload lives on this frame, so the callback must not keep the pointer past its return.
      ContentSource payload(map[0].second);
      return variant(content_key(map[0].first, description), &payload);
    }
    default:
      return invalid(c_, expected);
  }
}

// Keys by position number name fields by their place, not their text: a
// map holding one is left to the full read.
Probe ContentSource::probe(std::string_view name, base::FunctionRef<bool(Source&)> accept) {
  // Scans every key even after a match, so that any key that is neither string nor bytes yields
  // kUnknown. Among duplicate names, the first one wins. `accept` runs only on the found value.
  if (c_.kind() != Content::Kind::kMap) return Probe::kNotMap;
  const Content* found = nullptr;
  for (const auto& [k, v] : c_.as_map()) {
    std::string_view text;
    if (k.kind() == Content::Kind::kString) {
      text = k.as_string();
    } else if (k.kind() == Content::Kind::kBytes) {
      text = k.as_bytes().data;
    } else {
      return Probe::kUnknown;
    }
    if (!found && text == name) found = &v;
  }
  if (!found) return Probe::kAbsent;
  ContentSource value(*found);
  return accept(value) ? Probe::kAccepted : Probe::kRejected;
}

Status ContentBuilder::visit_none() {
  out_ = Content();
  return ok();
}
Status ContentBuilder::visit_bool(bool v) {
  out_ = Content(v);
  return ok();
}
Status ContentBuilder::visit_i64(int64_t v) {
  out_ = Content(v);
  return ok();
}
Status ContentBuilder::visit_u64(uint64_t v) {
  out_ = Content(v);
  return ok();
}
Status ContentBuilder::visit_f64(double v) {
  out_ = Content(v);
  return ok();
}
Status ContentBuilder::visit_str(std::string_view v) {
  out_ = Content(std::string(v));
  return ok();
}
Status ContentBuilder::visit_bytes(std::string_view v) {
  out_ = Content(Bytes{std::string(v)});
  return ok();
}

// When bytes are allowed and there are no foreign keys, the source's own buffer() is used.
// Otherwise an inner builder with the same flags re-reads the value, so the byte and key handling
// applies at every depth.
Result<Content> ContentBuilder::capture(Source& s) const {
  if (takes_bytes_ && !foreign_keys_) return s.buffer();
  ContentBuilder inner(takes_bytes_, foreign_keys_);
  QUORUM_CHECK(s.read_any(inner));
  return inner.take();
}

// A depth-first search through sequence items and map values. Map keys are not examined, so a map
// whose only bytes are in a key gives false.
bool holds_bytes(const Content& c) {
  switch (c.kind()) {
    case Content::Kind::kBytes:
      return true;
    case Content::Kind::kSeq:
      for (const Content& item : c.as_seq()) {
        if (holds_bytes(item)) return true;
      }
      return false;
    case Content::Kind::kMap:
      for (const auto& entry : c.as_map()) {
        if (holds_bytes(entry.second)) return true;
      }
      return false;
    default:
      return false;
  }
}

// Pulls items through next() until it reports false, capturing each one by this builder's flags. A
// failure from an item or from the accessor is returned, and out_ is then left untouched.
Status ContentBuilder::visit_seq(SeqAccess& seq) {
  ContentSeq items;
  items.reserve(reserve_hint(seq.size()));
  for (;;) {
    auto more = seq.next([&](Source& item) -> Status {
      auto c = capture(item);
      if (!c.ok()) return base::err(std::move(c).error());
      items.push_back(std::move(c).value());
      return ok();
    });
    if (!more.ok()) return base::err(std::move(more).error());
    if (!more.value()) break;
  }
  out_ = Content(std::move(items));
  return ok();
}

Status ContentBuilder::visit_map(MapAccess& map) {
  ContentMap entries;
  entries.reserve(map.size());
  for (;;) {
    // The value is captured before its key is converted, and content_of_key turns a kOther key
    // into the unit value.
    auto more = map.next([&](const Key& key, Source& value) -> Status {
      auto c = capture(value);
      if (!c.ok()) return base::err(std::move(c).error());
      Content k = content_of_key(key);
      entries.emplace_back(std::move(k), std::move(c).value());
      return ok();
    });
    if (!more.ok()) return base::err(std::move(more).error());
    if (!more.value()) break;
  }
  out_ = Content(std::move(entries));
  return ok();
}

}  // namespace record

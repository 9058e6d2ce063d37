// The walkers over record descriptors (descriptor.hpp): reading a record
// from any source, writing it to any sink, and the untagged union's look
// at whether a record alternative may read.
#include <algorithm>
#include <bitset>
#include <optional>
#include <utility>

#include "lib/rand/unstructured.hpp"
#include "lib/record/descriptor.hpp"
#include "lib/record/rest_source.hpp"

namespace record {

size_t RecordDesc::find(const Key& key, size_t from) const {
  // Maps mostly hold a record's fields in its order, some left out. The
  // field after the last one found is tried first: by pointer (a key read
  // back from a field name points at that name's own text), then by text (a
  // key the caller made). A few more pointer compares past it find a field
  // after left-out ones, all without hashing.
  if (key.kind == Key::Kind::kStr && from < own_names.size()) {
    const std::string_view expected = own_names[from];
    if (expected.size() == key.text.size() &&
        (expected.data() == key.text.data() || expected == key.text)) {
      return from;
    }
    const size_t end = std::min(from + 4, own_names.size());
    for (size_t at = from + 1; at < end; ++at) {
      if (own_names[at].data() == key.text.data() && own_names[at].size() == key.text.size()) {
        return at;
      }
    }
  }
  return find(key);
}

size_t RecordDesc::find(const Key& key) const {
  const size_t count = own_names.size();
  switch (key.kind) {
    case Key::Kind::kStr:
    case Key::Kind::kBytes: {
      const size_t mask = slots.size() - 1;
      for (size_t at = name_slot(key.text, slots.size());; at = (at + 1) & mask) {
        const size_t slot = slots[at];
        if (slot == 0) return count;
        // A key made from a field table's own name (an interned field name
        // read back) points at the same text: no compare needed.
        const std::string_view name = own_names[slot - 1];
        if (name.data() == key.text.data() && name.size() == key.text.size()) return slot - 1;
        if (name == key.text) return slot - 1;
      }
    }
    case Key::Kind::kIndex:
      return key.index < count ? static_cast<size_t>(key.index) : count;
    case Key::Kind::kOther:
      break;
  }
  return count;
}

namespace {

// A record's map or sequence form, read into `out`.
class RecordVisitor final : public Visitor {
 public:
  // `positional`: whether the sequence form is accepted (buffered content
  // only; a Python object must be a mapping). `rest_in_place`: the map
  // reads the same every time, so the caller reads the flattened members
  // from it afterwards (RestSource) and the unclaimed entries are only
  // counted here; otherwise they are set aside (Unclaimed) for the
  // flattened members.
  RecordVisitor(const RecordDesc& d, void* out, bool positional, bool rest_in_place)
      : d_(d), out_(out), positional_(positional), rest_in_place_(rest_in_place) {}
  Expected expecting() const override { return d_.expecting; }

  Status visit_map(MapAccess& map) override {
    std::bitset<256> seen;
    // Where the unclaimed entries of a map that reads differently each time
    // are set aside: the map's own keeping, else buffered copies.
    std::optional<Unclaimed> buffered;
    Unclaimed* rest = nullptr;
    if (d_.has_flatten && !rest_in_place_) {
      rest = map.unclaimed();
      if (!rest) rest = &buffered.emplace();
    }
    size_t required = 0;  // required fields given
    {
      auto st =
          rest ? walk<true>(map, seen, required, rest) : walk<false>(map, seen, required, nullptr);
      if (!st.ok()) return st;
    }
    if (required != d_.required) {
      for (size_t row = 0; row < d_.fields.size(); ++row) {
        const FieldDesc& f = d_.fields[row];
        if (!seen[row] && f.required) return fail(Message::missing_field(f.name));
      }
    }
    if (!rest) return ok();
    return rest->read([&](Source& source) -> Status {
      for (const FieldDesc& f : d_.fields) {
        if (f.flattened) QUORUM_CHECK(f.ops->read(*f.ops, source, member_of(out_, f)));
      }
      return ok();
    });
  }

  Status visit_seq(SeqAccess& seq) override {
    if (d_.has_flatten || !positional_) return invalid("sequence");
    const size_t count = d_.fields.size();
    const size_t total = seq.size();
    size_t consumed = 0;
    for (const FieldDesc& f : d_.fields) {
      void* member = member_of(out_, f);
      auto more = seq.next([&](Source& item) { return f.ops->read(*f.ops, item, member); });
      if (!more.ok()) return base::err(std::move(more).error());
      if (!more.value()) {
        // A missing trailing value of a field with a default keeps the default.
        if (f.flags & kDefault) continue;
        return fail(Message::invalid_length(consumed, expecting().with_elements(count)));
      }
      ++consumed;
    }
    if (total > count) {
      return fail(
          Message::invalid_length(total, Expected(Expected::Form::kElementsInSequence, {}, count)));
    }
    return ok();
  }

  // How many entries of the map no own field claimed (rest_in_place only).
  size_t unclaimed() const { return unclaimed_; }

 private:
  // Reads the own fields of the map's entries, in order, and sets the
  // others aside in `rest` (kSetAside) or counts them. Two walks, so that
  // a map read without setting aside pays nothing for it.
  template <bool kSetAside>
  Status walk(MapAccess& map, std::bitset<256>& seen, size_t& required, Unclaimed* rest) {
    size_t expected = 0;  // where the next key is looked for first
    return map.for_each([&](const Key& key, Source& value) -> Status {
      const size_t position = at_expected(key, expected) ? expected : d_.find(key, expected);
      if (position < d_.own_names.size()) {
        expected = position + 1;
        const size_t row = d_.own_rows[position];
        if (seen[row]) return fail(Message::duplicate_field(d_.own_names[position]));
        seen[row] = true;
        const FieldDesc& f = d_.fields[row];
        required += f.required ? 1 : 0;
        if constexpr (kSetAside) QUORUM_CHECK(rest->before_own(value));
        return f.ops->read(*f.ops, value, member_of(out_, f));
      }
      // A key no field can name: one that was no str in Python, captured
      // for an untagged union.
      if (key.kind == Key::Kind::kOther) return fail("dict keys must have type str");
      if (!d_.has_flatten) return ok();
      if constexpr (kSetAside) {
        return rest->keep(key, value);
      } else {
        ++unclaimed_;
        return ok();
      }
    });
  }

  // Whether `key` is the field at `expected` by pointer, before any lookup:
  // keys read back from field names (or remembered as them) point at the
  // names' own texts.
  bool at_expected(const Key& key, size_t expected) const {
    if (expected >= d_.own_names.size() || key.kind != Key::Kind::kStr) return false;
    const std::string_view name = d_.own_names[expected];
    return name.data() == key.text.data() && name.size() == key.text.size();
  }

  const RecordDesc& d_;
  void* out_;
  bool positional_;
  bool rest_in_place_;
  size_t unclaimed_ = 0;
};

bool is_shared(std::span<const std::string_view> shared, std::string_view name) {
  for (std::string_view s : shared) {
    if (s == name) return true;
  }
  return false;
}

}  // namespace

Status read_record(Source& s, void* out, const RecordDesc& d) {
  const bool rest_in_place = d.has_flatten && !s.lenient();
  RecordVisitor v(d, out, !s.lenient() || d.positional_from_python, rest_in_place);
  QUORUM_CHECK(s.read_any(v));
  if (!rest_in_place) return ok();
  RestSource rest(s, d, v.unclaimed());
  for (const FieldDesc& f : d.fields) {
    if (f.flattened) QUORUM_CHECK(f.ops->read(*f.ops, rest, member_of(out, f)));
  }
  return ok();
}

void write_record_entries(const void* v, Sink& s, const RecordDesc& d) {
  for (const FieldDesc& f : d.fields) {
    if (f.flags & kNeverWritten) continue;
    const void* member = member_of(v, f);
    if (f.flattened) {
      write_member_entries(*f.ops, member, s);
      continue;
    }
    if (f.ops->absent && f.ops->absent(member)) {
      if (f.optional && ((f.flags & kWriteNull) || s.writes_absent_optionals())) {
        s.static_key(f.name);
        s.null();
      }
      continue;
    }
    s.static_key(f.name);
    f.ops->write(*f.ops, member, s);
  }
}

void write_record(const void* v, Sink& s, const RecordDesc& d) {
  s.begin_map(d.fields.size());
  write_record_entries(v, s, d);
  s.end_map();
}

Status read_record_member(const MemberOps& ops, Source& s, void* member) {
  return read_record(s, member, *ops.record);
}

void write_record_member(const MemberOps& ops, const void* member, Sink& s) {
  write_record(member, s, *ops.record);
}

void write_member_entries(const MemberOps& ops, const void* member, Sink& s) {
  switch (ops.kind) {
    case MemberKind::kRecord:
      return write_record_entries(member, s, *ops.record);
    case MemberKind::kUnion:
      return write_union_entries(member, s, *ops.union_desc);
    default:
      QUORUM_FAULT("a member written as entries holds no record");
  }
}

std::optional<rng::BuildError> draw_record(rng::Unstructured& u, void* out, const RecordDesc& d,
                                           std::span<const DrawRow> rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows[i].draw) continue;
    if (auto failed = rows[i].draw(u, rows[i].policy, member_of(out, d.fields[i]))) return failed;
  }
  return std::nullopt;
}

std::optional<rng::BuildError> draw_by_table(rng::Unstructured& u, const void* table, void* out) {
  const DrawTable& t = *static_cast<const DrawTable*>(table);
  auto build = [&]() -> rng::BuildResult<bool> {
    auto failed = t.record ? draw_record(u, out, *t.record, t.rows)
                           : draw_union(u, out, *t.union_desc, t.rows);
    if (failed) return base::err(*failed);
    return true;
  };
  auto drawn = t.guard ? rng::with_recursion_guard(u, t.guard, build) : build();
  if (!drawn.ok()) return drawn.error();
  return std::nullopt;
}

bool record_worth_trying(Source& s, const RecordDesc& d, std::string_view discriminator,
                         std::span<const std::string_view> shared, bool& pending) {
  for (const FieldDesc& f : d.fields) {
    if (f.flattened) {
      // A key the holder claims for itself may hide one the flattened
      // record needs; then the look finds it and passes nothing over.
      if (f.ops->kind == MemberKind::kRecord && !(f.flags & kDefault) &&
          !record_worth_trying(s, *f.ops->record, {}, shared, pending)) {
        return false;
      }
      continue;
    }
    const bool decides = !discriminator.empty() && f.name == discriminator;
    if (!decides && !f.required) continue;
    if (!decides && is_shared(shared, f.name)) continue;
    const Probe found = s.probe(f.name, [&](Source& value) {
      if (!decides) return true;
      return f.ops->reads(*f.ops, value);
    });
    switch (found) {
      case Probe::kUnknown:
      case Probe::kNotMap:
        return true;
      case Probe::kAbsent:
        if (f.required) return false;
        break;
      case Probe::kRejected:
        return false;
      case Probe::kAccepted:
        // The discriminator names this alternative: the read itself finds
        // any other missing field.
        if (decides) return true;
        break;
      case Probe::kPending:
        pending = true;
        return false;
    }
  }
  return true;
}

}  // namespace record

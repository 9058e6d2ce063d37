// The walkers over union descriptors (descriptor.hpp): internally tagged,
// externally tagged and untagged unions read from any source and written to
// any sink.
#include <optional>
#include <utility>

#include "lib/rand/unstructured.hpp"
#include "lib/record/content_source.hpp"
#include "lib/record/descriptor.hpp"
#include "lib/record/record_traits.hpp"

namespace record {
namespace {

// Makes the union hold its alternative `index` afresh and reads it in place.
Status read_alternative(Source& s, void* u, const UnionDesc& d, size_t index) {
  const MemberOps& ops = *d.alternatives[index].ops;
  return ops.read(ops, s, d.emplace(u, index));
}

// Whether a value may fit some alternative of an untagged union, by a cheap
// look for the names they all require: a map without one fits none. Each
// such name is looked for once here rather than once per alternative. The
// discriminator is left to the alternatives' looks, which read it.
// `pending`: set when the look raised an exception that must reach the
// caller.
bool has_shared_names(Source& s, const UnionDesc& d, bool& pending) {
  for (std::string_view name : d.shared) {
    if (name == d.discriminator) continue;
    switch (s.probe(name, [](Source&) { return true; })) {
      case Probe::kUnknown:
      case Probe::kNotMap:
        return true;
      case Probe::kAbsent:
        return false;
      case Probe::kPending:
        pending = true;
        return false;
      case Probe::kAccepted:
      case Probe::kRejected:
        break;
    }
  }
  return true;
}

// Whether an untagged union's alternative is worth trying on a value, by a
// cheap look (Source::probe): a record is passed over when the value is a
// map that lacks one of its required own fields, or one of those of a record
// it holds flattened (its keys stand among the holder's), or whose entry
// under the union's discriminator does not read as the record's field of
// that name; an internally tagged union when the value is a map without its
// tag; an externally tagged union unless the value is a map with an entry
// under one of its variant names. Passing over is only a shortcut: the
// alternative would fail to read.
bool worth_trying(Source& s, const UnionDesc& d, const AltDesc& alt, bool& pending) {
  switch (alt.look) {
    case AltLook::kNone:
      return true;
    case AltLook::kRecord:
      return record_worth_trying(s, alt.record(), d.discriminator, d.shared, pending);
    case AltLook::kTagged:
      // A map without the tag entry fails on the missing tag; finding that
      // out by reading would first buffer every other entry.
      switch (s.probe(alt.tag, [](Source&) { return true; })) {
        case Probe::kAbsent:
          return false;
        case Probe::kPending:
          pending = true;
          return false;
        default:
          return true;
      }
    case AltLook::kExternal:
      // Every variant carries a payload, so only a map with an entry under
      // one of the variant names can read; a bare name, a number or any
      // other value fails.
      for (std::string_view name : alt.names) {
        switch (s.probe(name, [](Source&) { return true; })) {
          case Probe::kNotMap:
            return false;
          case Probe::kAbsent:
            break;
          case Probe::kPending:
            pending = true;
            return false;
          default:
            return true;
        }
      }
      return false;
  }
  return true;
}

// Tries each alternative worth trying, in order, on one view of the value
// (read with buffered content's rules, any number of times), of those that
// read a kind the value may have (`kinds`). A failed try costs no text: its
// failures are dropped (DroppedFailures); only a pending interpreter
// exception ends the tries early.
Status try_untagged(Source& view, Kinds kinds, void* out, const UnionDesc& d) {
  {
    bool pending = false;
    if (!has_shared_names(view, d, pending)) {
      if (pending) return fail(Message::pending());
      return fail(Message::no_untagged_match(d.type_name));
    }
  }
  const size_t count = d.alternatives.size();
  for (size_t i = 0; i < count; ++i) {
    const AltDesc& alt = d.alternatives[i];
    // The last alternative is read without a look first: passed over or
    // failing, the union fails alike, and a value that reads is read once
    // instead of looked at and then read.
    const bool last = i + 1 == count;
    bool pending = false;
    if ((alt.accepts & kinds) != 0 && (last || worth_trying(view, d, alt, pending))) {
      Status st = [&] {
        DroppedFailures dropped;
        return read_alternative(view, out, d, i);
      }();
      if (st.ok() || st.error().message.fatal()) return st;
    }
    if (pending) return fail(Message::pending());
  }
  return fail(Message::no_untagged_match(d.type_name));
}

Status read_tagged(Source& s, void* out, const UnionDesc& d) {
  // A failure whose text an untagged union drops needs no buffering pass to
  // put it in order: that pass would copy the whole body only to fail
  // again, once for every alternative tried around it.
  std::optional<Error> dropped;
  auto direct = s.read_tagged(d.tag, [&](Source& tag, Source& body) -> Status {
    Status st = [&]() -> Status {
      QUORUM_TRY(size_t index,
                 detail::read_variant_tag(tag, d.names, d.tag_identifiers_from_python));
      return read_alternative(body, out, d, index);
    }();
    if (!st.ok() && DroppedFailures::active()) dropped = st.error();
    return st;
  });
  if (direct) return std::move(*direct);
  if (dropped) return base::err(std::move(*dropped));
  // A map without the tag fails as its buffered copy would, without making
  // the copy (a source that cannot tell says kUnknown).
  switch (s.probe(d.tag, [](Source&) { return true; })) {
    case Probe::kAbsent:
      return base::err(Error{Message::missing_field(d.tag)});
    case Probe::kPending:
      return base::err(Error{Message::pending()});
    default:
      break;
  }
  detail::TaggedVisitor v(d.type_name, d.tag, d.names, d.tag_identifiers_from_python);
  QUORUM_CHECK(s.read_any(v));
  ContentSource body(v.rest);
  return read_alternative(body, out, d, v.index);
}

Status read_external(Source& s, void* out, const UnionDesc& d) {
  const Expected expected(Expected::Form::kEnum, d.type_name);
  return s.read_enum(expected, [&](const Key& key, Source* payload) -> Status {
    // A bare number is no variant name: only a string or a map is an enum.
    if (!payload && key.kind == Key::Kind::kIndex) {
      return fail(Message::invalid_type(Unexpected::u64(key.index), expected));
    }
    auto index = detail::match_variant(key, d.names);
    if (!index.ok()) return base::err(std::move(index).error());
    if (!payload) {
      return fail(Message::invalid_type(Unexpected::text("unit variant"), "newtype variant"));
    }
    return read_alternative(*payload, out, d, index.value());
  });
}

Status read_untagged(Source& s, void* out, const UnionDesc& d) {
  // Captured again, without bytes, when already buffered with some.
  if (d.bytes_as_integers) {
    if (const Content* held = s.content(); held && holds_bytes(*held)) {
      ContentBuilder builder(false);
      QUORUM_CHECK(ContentSource(*held).read_any(builder));
      const Content captured = builder.take();
      ContentSource view(captured);
      return try_untagged(view, view.kinds(), out, d);
    }
  }
  // In place where the source can show the value with buffered content's
  // rules (buffered content itself, or a Python object of plain types), so
  // that nested unions do not copy each subtree once per level. Such a view
  // holds no bytes.
  auto direct = s.read_untagged(d.type_name, d.wide_ints_match_nothing, [&](Source& view) {
    return try_untagged(view, view.kinds(), out, d);
  });
  if (direct) return std::move(*direct);
  // A key that is no text is captured, so that it fails every alternative
  // (each refuses it) rather than the capture: the union's own text stands
  // for it, as for every other cause.
  ContentBuilder builder(!d.bytes_as_integers, true);
  QUORUM_CHECK(s.read_any(builder));
  const Content buffered = builder.take();
  ContentSource view(buffered);
  return try_untagged(view, view.kinds(), out, d);
}

}  // namespace

Status read_union(Source& s, void* out, const UnionDesc& d) {
  switch (d.kind) {
    case UnionKind::kTagged:
      return read_tagged(s, out, d);
    case UnionKind::kExternal:
      return read_external(s, out, d);
    case UnionKind::kUntagged:
      break;
  }
  return read_untagged(s, out, d);
}

void write_union(const void* v, Sink& s, const UnionDesc& d) {
  size_t index = 0;
  const void* held = d.held(v, index);
  const MemberOps& ops = *d.alternatives[index].ops;
  switch (d.kind) {
    case UnionKind::kTagged:
      s.begin_map(0);
      s.static_key(d.tag);
      s.static_string(d.names[index]);
      write_member_entries(ops, held, s);
      s.end_map();
      return;
    case UnionKind::kExternal:
      s.begin_map(1);
      s.static_key(d.names[index]);
      write_value(ops, held, s);
      s.end_map();
      return;
    case UnionKind::kUntagged:
      write_value(ops, held, s);
      return;
  }
}

std::optional<rng::BuildError> draw_union(rng::Unstructured& u, void* out, const UnionDesc& d,
                                          std::span<const DrawRow> alternatives) {
  // Chosen even among one alternative, so that every union takes one draw.
  const size_t index = u.choose(static_cast<uint32_t>(alternatives.size()));
  const DrawRow& row = alternatives[index];
  return row.draw(u, row.policy, d.emplace(out, index));
}

void write_union_entries(const void* v, Sink& s, const UnionDesc& d) {
  size_t index = 0;
  const void* held = d.held(v, index);
  if (d.kind == UnionKind::kTagged) {
    s.static_key(d.tag);
    s.static_string(d.names[index]);
  }
  write_member_entries(*d.alternatives[index].ops, held, s);
}

Status read_union_member(const MemberOps& ops, Source& s, void* member) {
  return read_union(s, member, *ops.union_desc);
}

void write_union_member(const MemberOps& ops, const void* member, Sink& s) {
  write_union(member, s, *ops.union_desc);
}

}  // namespace record

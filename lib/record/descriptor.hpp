// A record's form as data: the constant descriptor derived from its field
// table, and the one compiled walker per operation that reads it.
//
// A record type states its table once (table.hpp); descriptor<T>() is that
// table turned into constants: for each field its key, the member's byte
// offset in a record, its flags, and the operations of the member's type
// (MemberOps, one constant per member type and policy, shared by every
// record holding such a member). A union's descriptor holds the same row for
// each alternative's type, so a union adds only the two functions that make
// it hold an alternative and find the one it holds. Records, unions,
// enumerations and constant tags held as members are walked from their rows'
// data, by one function per kind. The walkers below are ordinary functions:
// reading a record, writing it, looking whether an untagged union's
// alternative may read a value, drawing it at random. Templates remain only
// where a member type needs its own machine code (a scalar's conversion, a
// list of a given item type, an optional), never per record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "lib/record/errors.hpp"
#include "lib/record/sink.hpp"
#include "lib/record/source.hpp"
#include "lib/record/table.hpp"

namespace rng {
class Unstructured;
enum class BuildError : uint8_t;
}  // namespace rng

namespace record {

struct RecordDesc;
struct UnionDesc;

// What a member is, as far as the walkers can handle it from data alone.
// Records, unions, name-only enumerations and constant tags are walked by
// their descriptors or names, so they need no functions of their own type;
// every other member (and any member read by a field policy, or optional) is
// kGeneric, read and written by its type's own functions.
enum class MemberKind : uint8_t {
  kGeneric,
  kRecord,  // `record` describes it
  kUnion,   // `union_desc` describes it
  kEnum,    // holds the position of its name in `names`, in `width` bytes
  kTag,     // holds nothing; always `names[0]`
};

// What the walkers do with a member of one type (and field policy). Every
// pointer is set unless its comment says otherwise. Each function is given
// its own row, so that one function serves every member of a kind.
struct MemberOps {
  // Reads the member from `s`, the member made afresh: an optional member is
  // reset by None, a record or union is read in its place.
  Status (*read)(const MemberOps& ops, Source& s, void* member);
  // Whether the value would read as the member (an untagged union's look at
  // its discriminator); None reads as an optional member. Set for name-only
  // enumerations and constant tags, the kinds a discriminator has (and then
  // `names` is).
  bool (*reads)(const MemberOps& ops, Source& s);
  // Writes the member's value (an optional's inner value; the caller writes
  // nothing for an absent one).
  void (*write)(const MemberOps& ops, const void* member, Sink& s);
  // Whether the member is left out when written: an empty optional, or a
  // policy's own absent state. Null for members that are always written.
  bool (*absent)(const void* member);
  MemberKind kind;
  uint8_t width;                // kEnum: the enumeration's size in bytes
  bool optional;                // a std::optional member (then always kGeneric)
  const RecordDesc* record;     // kRecord
  const UnionDesc* union_desc;  // kUnion
  // The names of a name-only enumeration or constant tag, optional or not;
  // empty for any other member.
  std::span<const std::string_view> names;
};

// The rows of the kinds walked from data (MemberKind), one function each for
// every member of the kind (record_walker.cpp, union_walker.cpp,
// name_walker.cpp).
Status read_record_member(const MemberOps& ops, Source& s, void* member);
void write_record_member(const MemberOps& ops, const void* member, Sink& s);
Status read_union_member(const MemberOps& ops, Source& s, void* member);
void write_union_member(const MemberOps& ops, const void* member, Sink& s);
Status read_enum_member(const MemberOps& ops, Source& s, void* member);
void write_enum_member(const MemberOps& ops, const void* member, Sink& s);
Status read_tag_member(const MemberOps& ops, Source& s, void* member);
void write_tag_member(const MemberOps& ops, const void* member, Sink& s);
// Whether the value reads as one of `names` (or is None, for an optional).
bool names_read(const MemberOps& ops, Source& s);

// Writes a value whole by its type's row (a union's alternative, a map's
// value): an empty optional as null.
inline void write_value(const MemberOps& ops, const void* value, Sink& s) {
  if (ops.absent && ops.absent(value)) {
    s.null();
  } else {
    ops.write(ops, value, s);
  }
}

// Writes the entries of the record or union a member holds (held flattened,
// or a tagged union's alternative): a fault for any other kind.
void write_member_entries(const MemberOps& ops, const void* member, Sink& s);

// One row of a record's descriptor.
struct FieldDesc {
  std::string_view name;
  // Where the member stands in a record of the descriptor's type, in bytes
  // from its start (member_of).
  size_t offset;
  // A flattened member is a record or union held directly (kRecord or
  // kUnion), whose entries stand among the holder's.
  const MemberOps* ops;
  uint8_t flags;  // FieldFlag
  bool optional;
  bool flattened;
  bool required;
};

struct RecordDesc {
  std::string_view name;
  Expected expecting;
  std::span<const FieldDesc> fields;
  // The own (not flattened) fields: their names and their rows in `fields`.
  std::span<const std::string_view> own_names;
  std::span<const uint8_t> own_rows;
  // An open-addressed table of own-field positions plus one (0 is empty),
  // by name_slot(); its size is a power of two.
  std::span<const uint8_t> slots;
  // How many own fields are required: a map that gave that many of them
  // gave them all.
  size_t required;
  bool has_flatten;
  // Whether a Python object may give the sequence form too.
  bool positional_from_python;

  // The position among the own fields of the one `key` names (own_names's
  // size when none). `from`: where the key most likely stands.
  size_t find(const Key& key, size_t from) const;
  size_t find(const Key& key) const;
};

// How an untagged union looks at a value before trying an alternative
// (union_worth_trying).
enum class AltLook : uint8_t {
  kNone,      // tried without a look
  kRecord,    // a record: its required keys and the discriminator
  kTagged,    // an internally tagged union: its tag key
  kExternal,  // an externally tagged union: one of its variant names
};

// One alternative of a union's descriptor.
struct AltDesc {
  // The alternative's type, as a member (read, written, or written as the
  // entries of its record: tagged unions, or a union held flattened).
  const MemberOps* ops;
  Kinds accepts;
  AltLook look;
  const RecordDesc& (*record)();            // kRecord
  std::string_view tag;                     // kTagged
  std::span<const std::string_view> names;  // kExternal
};

struct UnionDesc {
  UnionKind kind;
  std::string_view type_name;
  std::string_view tag;  // kTagged
  std::span<const std::string_view> names;
  std::string_view discriminator;
  bool wide_ints_match_nothing;
  bool bytes_as_integers;
  // A tagged union's tag may be bytes or a position number from Python too.
  bool tag_identifiers_from_python;
  std::span<const AltDesc> alternatives;
  // The names every record alternative requires (untagged unions).
  std::span<const std::string_view> shared;
  // Makes the union at `u` hold alternative `index` afresh (default-made)
  // and gives its address.
  void* (*emplace)(void* u, size_t index);
  // The alternative the union at `u` holds: its address, and its position
  // in `index`.
  const void* (*held)(const void* u, size_t& index);
};

// The member a field names, in a record of the descriptor's type.
inline void* member_of(void* record, const FieldDesc& f) {
  return static_cast<char*>(record) + f.offset;
}
inline const void* member_of(const void* record, const FieldDesc& f) {
  return static_cast<const char*>(record) + f.offset;
}

// The hash of a field name into a slot table of `slots` entries.
constexpr size_t name_slot(std::string_view text, size_t slots) {
  size_t h = text.size() * 0x9E5u;
  if (!text.empty()) {
    h ^= static_cast<unsigned char>(text[0]) * 31u;
    h ^= static_cast<unsigned char>(text[text.size() - 1]) * 7u;
    h ^= static_cast<unsigned char>(text[text.size() / 2]);
  }
  return h & (slots - 1);
}

// ---------------------------------------------------------------------------
// The walkers.

// Reads a record into `out` (a default-made record of the descriptor's type).
Status read_record(Source& s, void* out, const RecordDesc& d);
// Writes a record as a map, and its entries alone (held flattened).
void write_record(const void* v, Sink& s, const RecordDesc& d);
void write_record_entries(const void* v, Sink& s, const RecordDesc& d);

// Reads a union into `out` (a default-made union of the descriptor's type);
// writes it whole, or as the entries of a record holding it flattened.
Status read_union(Source& s, void* out, const UnionDesc& d);
void write_union(const void* v, Sink& s, const UnionDesc& d);
void write_union_entries(const void* v, Sink& s, const UnionDesc& d);

// How one field is drawn at random (lib/record/random.hpp): the member
// type's draw under the field's draw policy, whose data stands at `policy`.
// A null `draw`: the field is not drawn and keeps its default.
struct DrawRow {
  std::optional<rng::BuildError> (*draw)(rng::Unstructured& u, const void* policy,
                                         void* member) = nullptr;
  const void* policy = nullptr;
};

// How a record or union without a constructor of its own is drawn by its
// table: its descriptor, one row per field (in table order) or alternative
// (in declared order), and its recursion guard's counter (null: no guard).
struct DrawTable {
  const RecordDesc* record;     // null for a union
  const UnionDesc* union_desc;  // null for a record
  std::span<const DrawRow> rows;
  uint32_t& (*guard)();
};

// Draws a record or union into `out` (a default-made one) by its table
// (`table`, a DrawTable), under its guard: the draw row of every member
// drawn by its table, whatever its type.
std::optional<rng::BuildError> draw_by_table(rng::Unstructured& u, const void* table, void* out);

// Draws a record's fields into `out` (a default-made record), in table
// order; the builder's error, if any.
std::optional<rng::BuildError> draw_record(rng::Unstructured& u, void* out, const RecordDesc& d,
                                           std::span<const DrawRow> rows);

// Draws a union into `out` (a default-made union): one choice among its
// alternatives, then the chosen one made afresh and drawn by its row in
// `alternatives` (one per alternative, in declared order); the builder's
// error, if any.
std::optional<rng::BuildError> draw_union(rng::Unstructured& u, void* out, const UnionDesc& d,
                                          std::span<const DrawRow> alternatives);

// Whether an untagged union's record alternative is worth trying on a value,
// by a cheap look (Source::probe). `shared`: the names every alternative
// requires, already looked for once; `discriminator`: the union's deciding
// field, if any. `pending`: set when the look raised an exception that must
// reach the caller.
bool record_worth_trying(Source& s, const RecordDesc& d, std::string_view discriminator,
                         std::span<const std::string_view> shared, bool& pending);

// Calls `fn` with each name record_worth_trying looks for as required: the
// required own fields and, the same way, those of records held flattened.
template <class Fn>
constexpr void for_each_required_name(const RecordDesc& d, Fn&& fn) {
  for (const FieldDesc& f : d.fields) {
    if (f.flattened) {
      if (f.ops->kind == MemberKind::kRecord && !(f.flags & kDefault)) {
        for_each_required_name(*f.ops->record, fn);
      }
    } else if (f.required) {
      fn(f.name);
    }
  }
}

}  // namespace record

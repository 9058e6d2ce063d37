// The generic readers and writers of records, name-only enumerations and
// unions, derived from their tables (table.hpp).
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "lib/record/content.hpp"
#include "lib/record/content_source.hpp"
#include "lib/record/descriptor.hpp"
#include "lib/record/errors.hpp"
#include "lib/record/rest_source.hpp"
#include "lib/record/sink.hpp"
#include "lib/record/source.hpp"
#include "lib/record/table.hpp"

namespace record {

template <Record T>
constexpr const RecordDesc& descriptor();
template <class U>
requires Union<U>
constexpr const UnionDesc& union_descriptor();
template <Record T>
void write_entries(const T& v, Sink& s);
template <class U>
requires Union<U>
void write_entries(const U& u, Sink& s);

// ---------------------------------------------------------------------------
// Internals shared by the generic readers.

namespace detail {

template <class T>
constexpr Expected record_expecting() {
  if constexpr (requires { T::struct_variant; }) {
    return Expected(Expected::Form::kStructVariant, T::record_name);
  } else {
    return Expected(Expected::Form::kStruct, T::record_name);
  }
}

// Whether a record also takes its positional (sequence) form from a Python
// object; otherwise only buffered content may give it.
template <class T>
constexpr bool positional_from_python() {
  if constexpr (requires { T::positional_from_python; }) {
    return T::positional_from_python;
  } else {
    return false;
  }
}

// Reads a value of V by the field policy P.
template <class V, class P>
Result<V> read_by(Source& s) {
  if constexpr (std::is_same_v<P, UseTraits>) {
    return Traits<V>::read(s);
  } else {
    return P::read(s);
  }
}

// The operations of a member of type M read and written by the policy P
// (MemberOps): one set per member type and policy, whatever record holds it.
template <class M, class P>
Status read_member(const MemberOps&, Source& s, void* p) {
  M& member = *static_cast<M*>(p);
  using V = typename IsOptional<M>::Inner;
  constexpr bool kOwn = std::is_same_v<P, UseTraits>;
  if constexpr (IsOptional<M>::value) {
    if (s.is_none()) {
      member.reset();
      return ok();
    }
    // Made afresh in place: a record or union is read straight into it.
    if constexpr (kOwn) return record::read_into(s, member.emplace());
  } else if constexpr (kOwn && requires { Traits<V>::read_into(s, member); }) {
    // A record or union is read straight into its member (default-made, as
    // the record holding it is), not read aside and moved in.
    return Traits<V>::read_into(s, member);
  }
  auto r = read_by<V, P>(s);
  if (!r.ok()) return base::err(std::move(r).error());
  member = std::move(r).value();
  return ok();
}

template <class M, class P>
bool member_reads(const MemberOps&, Source& s) {
  if constexpr (IsOptional<M>::value) {
    if (s.is_none()) return true;
  }
  return read_by<typename IsOptional<M>::Inner, P>(s).ok();
}

template <class M, class P>
void write_member(const MemberOps&, const void* p, Sink& s) {
  const M& member = *static_cast<const M*>(p);
  if constexpr (IsOptional<M>::value) {
    if (!member) return;
    if constexpr (std::is_same_v<P, UseTraits>) {
      Traits<typename M::value_type>::write(*member, s);
    } else {
      P::write(*member, s);
    }
  } else if constexpr (std::is_same_v<P, UseTraits>) {
    Traits<M>::write(member, s);
  } else {
    P::write(member, s);
  }
}

template <class M, class P>
bool member_absent(const void* p) {
  const M& member = *static_cast<const M*>(p);
  if constexpr (IsOptional<M>::value) {
    return !member.has_value();
  } else {
    return P::skip(member);
  }
}

template <class V>
constexpr const RecordDesc& record_of() {
  return descriptor<V>();
}

template <class M, class P>
constexpr MemberOps member_ops() {
  using V = typename IsOptional<M>::Inner;
  // A member of a kind the walkers handle from data needs no functions of
  // its own type: read and written by its own type's rules, held directly.
  constexpr bool kByData = std::is_same_v<P, UseTraits> && !IsOptional<M>::value;
  MemberOps ops{&read_member<M, P>,
                nullptr,
                &write_member<M, P>,
                nullptr,
                MemberKind::kGeneric,
                0,
                IsOptional<M>::value,
                nullptr,
                nullptr,
                {}};
  if constexpr (kByData && Record<M>) {
    ops.read = &read_record_member;
    ops.write = &write_record_member;
    ops.kind = MemberKind::kRecord;
    ops.record = &descriptor<M>();
  } else if constexpr (kByData && Union<M>) {
    ops.read = &read_union_member;
    ops.write = &write_union_member;
    ops.kind = MemberKind::kUnion;
    ops.union_desc = &union_descriptor<M>();
  } else if constexpr (kByData && NamedEnum<M>) {
    static_assert(sizeof(M) == 1 || sizeof(M) == 2 || sizeof(M) == 4 || sizeof(M) == 8);
    ops.read = &read_enum_member;
    ops.write = &write_enum_member;
    ops.kind = MemberKind::kEnum;
    ops.width = sizeof(M);
  } else if constexpr (kByData && kIsTag<M>) {
    ops.read = &read_tag_member;
    ops.write = &write_tag_member;
    ops.kind = MemberKind::kTag;
  }
  // Only a name can decide an untagged union's alternatives; looking
  // whether other values read would instantiate their whole readers again.
  if constexpr (NameOnly<V>) {
    if constexpr (std::is_same_v<P, UseTraits>) {
      ops.reads = &names_read;
    } else {
      ops.reads = &member_reads<M, P>;
    }
    if constexpr (NamedEnum<V>) {
      ops.names = EnumNames<V>::names;
    } else {
      ops.names = V::names;
    }
  }
  if constexpr (IsOptional<M>::value || SkipPolicy<P, M>) ops.absent = &member_absent<M, P>;
  return ops;
}
template <class M, class P>
inline constexpr MemberOps kMemberOps = member_ops<M, P>();

// A T laid over bytes, so that a member's address can be set beside a
// byte's. Declared, never defined: only constant expressions take addresses
// in it, and they read nothing.
template <class T>
union Overlay {
  char bytes[sizeof(T)];
  T record;
  Overlay();
  ~Overlay();
};
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wundefined-var-template"
#endif
template <class T>
extern Overlay<T> kOverlay;

// The byte offset of the member `m` in a T (FieldDesc::offset). A constant
// expression cannot turn a member pointer into a number, so the member's
// address is compared with that of each byte where a member of its type may
// start.
template <class T, class M>
consteval size_t member_offset(M T::*m) {
  const void* member = &(kOverlay<T>.record.*m);
  for (size_t at = 0; at < sizeof(T); at += alignof(M)) {
    if (member == static_cast<const void*>(&kOverlay<T>.bytes[at])) return at;
  }
  throw "a field's member lies outside its record";
}
#ifdef __clang__
#pragma clang diagnostic pop
#endif

// A record's descriptor, made from its table.
template <class T>
struct Described {
  static constexpr size_t kCount = field_count<T>();
  static constexpr size_t kOwn = own_field_count<T>();
  static_assert(kCount < 255, "a field table too large for its descriptor");

  static constexpr std::array<FieldDesc, kCount> fields = [] {
    std::array<FieldDesc, kCount> out{};
    for_each(T::fields, [&](auto index, const auto& f) {
      using F = std::remove_cvref_t<decltype(f)>;
      // The member pointer as one of T itself, so that a member T inherits
      // is found at its place in a T.
      constexpr typename F::Type T::*member = MemberPtr<F>::value;
      constexpr const MemberOps& ops = kMemberOps<typename F::Type, typename F::PolicyType>;
      static_assert(!std::get<decltype(index)::value>(T::fields).flattened() ||
                        ops.kind == MemberKind::kRecord || ops.kind == MemberKind::kUnion,
                    "a flattened member must be a record or union held directly");
      out[index] = FieldDesc{f.name,      member_offset(member), &ops,        f.flags,
                             F::optional, f.flattened(),         f.required()};
    });
    return out;
  }();
  static constexpr std::array<std::string_view, kOwn> own_names = [] {
    std::array<std::string_view, kOwn> out{};
    size_t i = 0;
    for (const FieldDesc& f : fields) {
      if (!f.flattened) out[i++] = f.name;
    }
    return out;
  }();
  static constexpr std::array<uint8_t, kOwn> own_rows = [] {
    std::array<uint8_t, kOwn> out{};
    size_t i = 0;
    for (size_t at = 0; at < kCount; ++at) {
      if (!fields[at].flattened) out[i++] = static_cast<uint8_t>(at);
    }
    return out;
  }();
  // Names are found through an open-addressed table of positions (plus
  // one; 0 is empty). A name's first slot is taken before any later one's,
  // so when two names hash alike the earlier field is met first, as a scan
  // would meet it.
  static constexpr size_t kSlots = [] {
    size_t n = 8;
    while (n < 2 * kOwn) n *= 2;
    return n;
  }();
  static constexpr std::array<uint8_t, kSlots> slots = [] {
    std::array<uint8_t, kSlots> out{};
    for (size_t i = 0; i < kOwn; ++i) {
      size_t at = name_slot(own_names[i], kSlots);
      while (out[at] != 0) at = (at + 1) & (kSlots - 1);
      out[at] = static_cast<uint8_t>(i + 1);
    }
    return out;
  }();
  static constexpr size_t kRequired = [] {
    size_t n = 0;
    for (const FieldDesc& f : fields) n += f.required ? 1 : 0;
    return n;
  }();
  static constexpr RecordDesc desc{
      T::record_name, record_expecting<T>(),      fields, own_names, own_rows, slots, kRequired,
      kOwn != kCount, positional_from_python<T>()};
};
// Identifies a union variant from a tag value (text, bytes or position).
class IdentifierVisitor final : public Visitor {
 public:
  IdentifierVisitor(std::span<const std::string_view> names) : names_(names) {}
  Expected expecting() const override { return "variant identifier"; }
  Status visit_i64(int64_t v) override;
  Status visit_u64(uint64_t v) override;
  Status visit_str(std::string_view v) override;
  Status visit_bytes(std::string_view v) override;
  size_t index = 0;

 private:
  std::span<const std::string_view> names_;
};

// Finds the variant a key names, or the unknown-variant failure.
Result<size_t> match_variant(const Key& key, std::span<const std::string_view> names);

// Checks a unit variant's payload read from buffered content: null or {}.
Status check_unit_payload(Source* payload);

// The kinds an untagged union's alternatives read, together.
template <class V, size_t... I>
constexpr Kinds alternatives_accept(std::index_sequence<I...>) {
  return (Kinds{0} | ... | accepted_kinds<std::variant_alternative_t<I, V>>());
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Records: thin calls into the walkers (record_walker.cpp) with the record's
// descriptor; nothing of the walk is made per record.

template <Record T>
constexpr const RecordDesc& descriptor() {
  return detail::Described<T>::desc;
}

// Writes the record's entries (not the braces), flattened members inline.
template <Record T>
void write_entries(const T& v, Sink& s) {
  write_record_entries(&v, s, descriptor<T>());
}

template <Record T>
struct Traits<T> {
  // Positionally from a sequence, or from a map.
  static constexpr Kinds kAccepts = kind_bit(Content::Kind::kSeq) | kind_bit(Content::Kind::kMap);
  static Result<T> read(Source& s) {
    T out{};
    QUORUM_CHECK(read_record(s, &out, descriptor<T>()));
    return out;
  }
  // Reads into a default-made T (record::read_into).
  static Status read_into(Source& s, T& out) { return read_record(s, &out, descriptor<T>()); }
  static void write(const T& v, Sink& s) { write_record(&v, s, descriptor<T>()); }
};

// ---------------------------------------------------------------------------
// Name-only enumerations.

// Every enumeration reads by detail::read_name (table.hpp); each type only
// converts the position.
template <NamedEnum E>
struct Traits<E> {
  static constexpr Kinds kAccepts = detail::kEnumKinds;
  static Result<E> read(Source& s) {
    QUORUM_TRY(size_t index, detail::read_name(s, EnumNames<E>::names));
    return static_cast<E>(index);
  }
  static void write(E v, Sink& s) { s.static_string(EnumNames<E>::names[static_cast<size_t>(v)]); }
};

// ---------------------------------------------------------------------------
// Unions.

// A heap box (value_traits.hpp); an untagged union looks at a boxed
// alternative as the value it holds.
template <class T>
class Box;
template <class T>
inline constexpr bool kIsBox = false;
template <class T>
inline constexpr bool kIsBox<Box<T>> = true;

namespace detail {

// The variant a tag value names. `any_identifier`: the tag may be given as
// text, bytes or a position number from every source; otherwise a Python
// source must give text.
Result<size_t> read_variant_tag(Source& value, std::span<const std::string_view> names,
                                bool any_identifier);

// Reads a tag from a map entry or first sequence item, and buffers the rest.
class TaggedVisitor final : public Visitor {
 public:
  // `any_identifier`: the tag may be given as text, bytes or a position
  // number from every source; otherwise a Python source must give text.
  TaggedVisitor(std::string_view type_name, std::string_view tag,
                std::span<const std::string_view> names, bool any_identifier)
      : type_name_(type_name), tag_(tag), names_(names), any_identifier_(any_identifier) {}
  Expected expecting() const override;
  Status visit_map(MapAccess& map) override;
  Status visit_seq(SeqAccess& seq) override;

  size_t index = 0;
  Content rest;

 private:
  Status read_tag(Source& value);

  std::string_view type_name_;
  std::string_view tag_;
  std::span<const std::string_view> names_;
  bool any_identifier_;
};

// The form of a union type; kUntagged for any other type too.
template <class T>
constexpr UnionKind union_kind() {
  if constexpr (Union<T>) {
    return T::union_form.kind;
  } else {
    return UnionKind::kUntagged;
  }
}

// The record an alternative is, or the record a box holds: void when it is
// no record.
template <class Alt>
struct AlternativeRecord {
  using type = void;
};
template <Record Alt>
struct AlternativeRecord<Alt> {
  using type = Alt;
};
template <class Alt>
struct AlternativeRecord<Box<Alt>> : AlternativeRecord<Alt> {};

// Whether the alternative Alt is a record that requires `name`
// (for_each_required_name).
template <class Alt>
constexpr bool record_requires(std::string_view name) {
  using R = typename AlternativeRecord<Alt>::type;
  if constexpr (std::is_void_v<R>) {
    return false;
  } else {
    bool found = false;
    for_each_required_name(descriptor<R>(),
                           [&](std::string_view r) { found = found || r == name; });
    return found;
  }
}

// Whether every alternative of the variant V is a record that requires
// `name`.
template <class V>
constexpr bool required_by_all(std::string_view name) {
  return []<size_t... I>(std::string_view n, std::index_sequence<I...>) {
    return (record_requires<std::variant_alternative_t<I, V>>(n) && ...);
  }
  (name, std::make_index_sequence<std::variant_size_v<V>>{});
}

// The names every alternative of the variant V requires (as above), in the
// first alternative's order.
template <class V>
constexpr auto shared_required_names() {
  using First = typename AlternativeRecord<std::variant_alternative_t<0, V>>::type;
  if constexpr (std::is_void_v<First>) {
    return std::array<std::string_view, 0>{};
  } else {
    constexpr size_t kCount = [] {
      size_t n = 0;
      for_each_required_name(descriptor<First>(),
                             [&](std::string_view name) { n += required_by_all<V>(name); });
      return n;
    }();
    std::array<std::string_view, kCount> out{};
    size_t i = 0;
    for_each_required_name(descriptor<First>(), [&](std::string_view name) {
      if (required_by_all<V>(name)) out[i++] = name;
    });
    return out;
  }
}
template <class V>
inline constexpr auto kSharedRequiredNames = shared_required_names<V>();

// Whether a tagged union takes its tag as bytes or a position number from a
// Python object too (`tag_identifiers_from_python = true`).
template <class T>
constexpr bool tag_identifiers_from_python() {
  if constexpr (requires { T::tag_identifiers_from_python; }) {
    return T::tag_identifiers_from_python;
  } else {
    return false;
  }
}

}  // namespace detail

namespace detail {

// How an untagged union looks at a value before trying Alt.
template <class Alt>
constexpr AltLook alternative_look() {
  if constexpr (!std::is_void_v<typename AlternativeRecord<Alt>::type>) {
    return AltLook::kRecord;
  } else if constexpr (union_kind<Alt>() == UnionKind::kTagged) {
    return AltLook::kTagged;
  } else if constexpr (union_kind<Alt>() == UnionKind::kExternal) {
    return AltLook::kExternal;
  } else {
    return AltLook::kNone;
  }
}

// UnionDesc::emplace and UnionDesc::held: the only functions of a union's
// own type, one each, whatever its alternatives.
template <class U>
void* emplace_alternative(void* u, size_t index) {
  auto& value = static_cast<U*>(u)->value;
  void* out = nullptr;
  [&]<size_t... I>(std::index_sequence<I...>) {
    (void)((index == I && (out = &value.template emplace<I>())) || ...);
  }
  (std::make_index_sequence<std::variant_size_v<decltype(U::value)>>{});
  return out;
}
template <class U>
const void* held_alternative(const void* u, size_t& index) {
  const auto& value = static_cast<const U*>(u)->value;
  index = value.index();
  const void* out = nullptr;
  [&]<size_t... I>(std::index_sequence<I...>) {
    (void)((index == I && (out = std::get_if<I>(&value))) || ...);
  }
  (std::make_index_sequence<std::variant_size_v<decltype(U::value)>>{});
  return out;
}

// A union's descriptor, made from its form.
template <class U>
struct DescribedUnion {
  using V = decltype(U::value);
  static constexpr auto& form = U::union_form;
  static constexpr size_t kCount = std::variant_size_v<V>;
  static_assert(form.kind == UnionKind::kUntagged || form.names.size() == kCount);

  template <size_t I>
  static constexpr AltDesc alternative() {
    using Alt = std::variant_alternative_t<I, V>;
    AltDesc alt{&kMemberOps<Alt, UseTraits>,
                accepted_kinds<Alt>(),
                alternative_look<Alt>(),
                nullptr,
                {},
                {}};
    if constexpr (alternative_look<Alt>() == AltLook::kRecord) {
      alt.record = &record_of<typename AlternativeRecord<Alt>::type>;
    } else if constexpr (alternative_look<Alt>() == AltLook::kTagged) {
      alt.tag = Alt::union_form.tag;
    } else if constexpr (alternative_look<Alt>() == AltLook::kExternal) {
      alt.names = Alt::union_form.names;
    }
    return alt;
  }
  static constexpr std::array<AltDesc, kCount> alternatives =
      []<size_t... I>(std::index_sequence<I...>) {
    return std::array<AltDesc, kCount>{alternative<I>()...};
  }
  (std::make_index_sequence<kCount>{});
  static_assert(
      [] {
        for (const AltDesc& alt : alternatives) {
          if (alt.look != AltLook::kRecord) continue;
          for (const FieldDesc& f : alt.record().fields) {
            if (f.name == form.discriminator && f.ops->names.empty()) return false;
          }
        }
        return true;
      }(),
      "a union's discriminator must be read from a name alone in every record alternative");
  static constexpr UnionDesc desc{form.kind,
                                  form.type_name,
                                  form.tag,
                                  form.names,
                                  form.discriminator,
                                  form.wide_ints_match_nothing,
                                  form.bytes_as_integers,
                                  tag_identifiers_from_python<U>(),
                                  alternatives,
                                  kSharedRequiredNames<V>,
                                  &emplace_alternative<U>,
                                  &held_alternative<U>};
};

}  // namespace detail

template <class U>
requires Union<U>
constexpr const UnionDesc& union_descriptor() { return detail::DescribedUnion<U>::desc; }

// Writes a union held flattened by a record: the tag entry of a tagged
// union, then the entries of the alternative it holds.
template <class U>
requires Union<U>
void write_entries(const U& u, Sink& s) { write_union_entries(&u, s, union_descriptor<U>()); }

// (Selected through enable_if rather than a constraint: g++ 12 does not match
// a second constrained specialization of Traits<T>.)
template <class T>
struct Traits<T, std::enable_if_t<Union<T>>> {
  using V = decltype(T::value);
  static constexpr auto& form = T::union_form;

  // A tagged union reads a map or a sequence led by its tag; an external one
  // reads as an enumeration.
  static constexpr Kinds kAccepts =
      form.kind == UnionKind::kTagged
          ? kind_bit(Content::Kind::kSeq) | kind_bit(Content::Kind::kMap)
      : form.kind == UnionKind::kExternal
          ? detail::kEnumKinds
          : detail::alternatives_accept<V>(std::make_index_sequence<std::variant_size_v<V>>{});

  static Result<T> read(Source& s) {
    T out{};
    QUORUM_CHECK(read_union(s, &out, union_descriptor<T>()));
    return out;
  }
  // Reads into a default-made T (record::read_into).
  static Status read_into(Source& s, T& out) { return read_union(s, &out, union_descriptor<T>()); }
  static void write(const T& v, Sink& s) { write_union(&v, s, union_descriptor<T>()); }
};

}  // namespace record

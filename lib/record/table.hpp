// How a record declares its form: field tables (record::fields of
// record::field rows with their options), name-only enumerations and union
// forms, and the Traits<T> interface that readers and writers implement.
// lib/record/record.hpp tells the whole story of the forms.
#pragma once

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

#include "lib/record/errors.hpp"
#include "lib/record/sink.hpp"
#include "lib/record/source.hpp"

namespace record {

template <class T, class = void>
struct Traits;  // read(Source&) -> Result<T>; write(const T&, Sink&)

template <class T>
Result<T> read(Source& s) {
  return Traits<T>::read(s);
}

// Reads a T into `out` (a default-made T): in place where T's reader can
// (records and unions, `Traits<T>::read_into`), so that a value held in
// unions nested several deep is not moved once per level; otherwise read
// and moved in. On failure `out` holds a partly read value.
template <class T>
Status read_into(Source& s, T& out) {
  if constexpr (requires { Traits<T>::read_into(s, out); }) {
    return Traits<T>::read_into(s, out);
  } else {
    auto r = Traits<T>::read(s);
    if (!r.ok()) return base::err(std::move(r).error());
    out = std::move(r).value();
    return ok();
  }
}

// The kinds of buffered content a T can be read from (Source::kinds): a
// reader states them as `kAccepts` where it knows them; otherwise any. A
// reader may name more kinds than it reads, never fewer.
template <class T>
constexpr Kinds accepted_kinds() {
  if constexpr (requires { Traits<T>::kAccepts; }) {
    return Traits<T>::kAccepts;
  } else {
    return kAnyKind;
  }
}
template <class T>
void write(const T& v, Sink& s) {
  Traits<T>::write(v, s);
}

// ---------------------------------------------------------------------------
// Field tables.

enum FieldFlag : uint8_t {
  kFlatten = 1,    // the member's fields stand at the holder's level
  kDefault = 2,    // a missing key gives the member's default value
  kWriteNull = 4,  // an absent optional member is written as null
  kSlotCompileBits = 8 | 16,
  kNeverWritten = 32,  // read, copied and drawn, but left out of every written form
};

// How an expression record's field is compiled into its plain record
// (src/functions/expression/compile_record.hpp): by the member's shape, as
// exactly one value, as one-or-many values flattened into a list, or passed
// through unevaluated.
enum class SlotCompile : uint8_t { kByShape, kOne, kOneOrMany, kPassThrough };
constexpr SlotCompile slot_compile(uint8_t flags) {
  return static_cast<SlotCompile>((flags & kSlotCompileBits) >> 3);
}

struct UseTraits {};
// The member type's own random draw (lib/record/random.hpp).
struct DefaultDraw {};

template <class T>
struct MemberTraits;
template <class C, class M>
struct MemberTraits<M C::*> {
  using Class = C;
  using Type = M;
};

template <class T>
struct IsOptional : std::false_type {
  using Inner = T;
};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
  using Inner = T;
};

// A policy that also says when a member is left out when written: for
// members that are not std::optional but have an absent state of their own.
template <class P, class M>
concept SkipPolicy = requires(const M& m) {
  { P::skip(m) } -> std::convertible_to<bool>;
};

template <auto Member, class Policy = UseTraits, class DrawPolicy = DefaultDraw>
struct Field {
  using PolicyType = Policy;
  using Class = typename MemberTraits<decltype(Member)>::Class;
  using Type = typename MemberTraits<decltype(Member)>::Type;
  static constexpr bool optional = IsOptional<Type>::value;
  using Value = typename IsOptional<Type>::Inner;

  std::string_view name;
  uint8_t flags = 0;
  DrawPolicy draw_policy{};

  constexpr Field flatten() const { return {name, uint8_t(flags | kFlatten), draw_policy}; }
  constexpr Field with_default() const { return {name, uint8_t(flags | kDefault), draw_policy}; }
  constexpr Field write_null() const { return {name, uint8_t(flags | kWriteNull), draw_policy}; }
  constexpr Field never_written() const {
    return {name, uint8_t(flags | kNeverWritten), draw_policy};
  }
  template <class P>
  constexpr Field<Member, P, DrawPolicy> policy() const {
    return {name, flags, draw_policy};
  }
  constexpr Field slot(SlotCompile how) const {
    return {name, uint8_t((flags & ~kSlotCompileBits) | (static_cast<uint8_t>(how) << 3)),
            draw_policy};
  }
  // How the field is drawn by a derived random constructor (see
  // lib/record/random.hpp): a policy from record::draws.
  template <class D>
  constexpr Field<Member, Policy, D> draw(D d) const {
    return {name, flags, d};
  }
  constexpr bool flattened() const { return flags & kFlatten; }
  constexpr bool required() const { return !optional && !(flags & (kDefault | kFlatten)); }

  static Result<Value> read_value(Source& s) {
    if constexpr (std::is_same_v<Policy, UseTraits>) {
      return Traits<Value>::read(s);
    } else {
      return Policy::read(s);
    }
  }
  static void write_value(const Value& v, Sink& s) {
    if constexpr (std::is_same_v<Policy, UseTraits>) {
      Traits<Value>::write(v, s);
    } else {
      Policy::write(v, s);
    }
  }
};

// A name that is written as a key (a field name, a union tag, an external
// variant name) as it stands: a JSON writer copies it between quotes without
// looking for bytes to escape. Tables are constants, so a name that would
// need an escape fails to compile.
constexpr std::string_view plain_key(std::string_view name) {
  for (char c : name) {
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      throw "a key name in a record table must need no escape in JSON";
    }
  }
  return name;
}

template <auto Member, class Policy = UseTraits>
constexpr Field<Member, Policy> field(std::string_view name) {
  return {plain_key(name), 0};
}

template <class... F>
constexpr std::tuple<F...> fields(F... f) {
  return std::tuple<F...>(f...);
}

template <class F>
struct MemberPtr;
template <auto Member, class Policy, class DrawPolicy>
struct MemberPtr<Field<Member, Policy, DrawPolicy>> {
  static constexpr auto value = Member;
};

template <class T>
concept Record = requires {
  { T::record_name } -> std::convertible_to<std::string_view>;
  T::fields;
};

// Name-only enumerations: specialise with `static constexpr std::array names`.
template <class E>
struct EnumNames;
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::names;
};

// A text fixed at compile time, given as a template argument (Tag<"mock">).
template <size_t N>
struct FixedText {
  char chars[N] = {};
  constexpr FixedText(const char (&text)[N]) {  // NOLINT(google-explicit-constructor)
    for (size_t i = 0; i < N; ++i) chars[i] = text[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

// A constant tag: a member whose value is always the one text `Text` (a
// record's "object", a kind's "upstream"). It holds nothing, so a record
// states its constant in its own field row, with no type of its own. It
// reads and writes as a name-only enumeration of that one name would: read
// as exactly the text (or the one-entry map {text: unit}), with the same
// errors; written as the text; drawn as that enumeration's one choice
// (lib/record/random.hpp), so that it costs the same random bytes.
template <FixedText Text>
struct Tag {
  static constexpr std::string_view text = Text.view();
  static constexpr std::array<std::string_view, 1> names = {text};
  friend constexpr bool operator==(Tag, Tag) { return true; }
};
template <class T>
inline constexpr bool kIsTag = false;
template <FixedText Text>
inline constexpr bool kIsTag<Tag<Text>> = true;

// The types read from a name alone: name-only enumerations and constant
// tags, the kinds a union's discriminator may have.
template <class T>
concept NameOnly = NamedEnum<T> || kIsTag<T>;

namespace detail {

// What a name-only value is read from: a name as text or bytes, a position
// number, or a one-entry map.
inline constexpr Kinds kEnumKinds = kind_bit(Content::Kind::kString) |
                                    kind_bit(Content::Kind::kBytes) |
                                    kind_bit(Content::Kind::kU64) | kind_bit(Content::Kind::kMap);

// Reads a name-only value: the position in `names` of the name it gives,
// read as a bare name or as a one-entry map {name: unit}. In buffered
// content a bare value must be the name as text; a position number or bytes
// name a value only as the key of the map form. The one reader of
// enumerations and constant tags (record.cpp).
Result<size_t> read_name(Source& s, std::span<const std::string_view> names);

}  // namespace detail

template <FixedText Text>
struct Traits<Tag<Text>> {
  static constexpr Kinds kAccepts = detail::kEnumKinds;
  static Result<Tag<Text>> read(Source& s) {
    QUORUM_CHECK(detail::read_name(s, Tag<Text>::names));
    return Tag<Text>{};
  }
  static void write(Tag<Text>, Sink& s) { s.static_string(Tag<Text>::text); }
};

// ---------------------------------------------------------------------------
// Unions.

enum class UnionKind : uint8_t { kTagged, kExternal, kUntagged };

template <size_t N>
struct UnionForm {
  UnionKind kind;
  std::string_view type_name;
  std::string_view tag;  // kTagged only
  std::array<std::string_view, N> names;
  // kUntagged only: a field that tells the alternatives apart. An
  // alternative record with a field of this name is tried only when the
  // value's entry under it reads as that field.
  std::string_view discriminator = {};
  // kUntagged only: a value holding an integer beyond 64 bits, which no
  // alternative can hold, fails with the union's own no-match text rather
  // than with the text of buffering it.
  bool wide_ints_match_nothing = false;
  // kUntagged only: the alternatives read a capture of the value that has
  // no bytes kind, where byte strings stand as the sequences of their byte
  // values; a text alternative then never takes bytes.
  bool bytes_as_integers = false;

  constexpr UnionForm discriminated_by(std::string_view field) const {
    UnionForm form = *this;
    form.discriminator = field;
    return form;
  }
  constexpr UnionForm wide_ints_unmatched() const {
    UnionForm form = *this;
    form.wide_ints_match_nothing = true;
    return form;
  }
  constexpr UnionForm capturing_bytes_as_integers() const {
    UnionForm form = *this;
    form.bytes_as_integers = true;
    return form;
  }
};

template <class... Names>
constexpr UnionForm<sizeof...(Names)> tagged(std::string_view tag, std::string_view type_name,
                                             Names... names) {
  return {UnionKind::kTagged,
          type_name,
          plain_key(tag),
          {std::string_view(names)...},
          {},
          false,
          false};
}
template <class... Names>
constexpr UnionForm<sizeof...(Names)> external(std::string_view type_name, Names... names) {
  return {UnionKind::kExternal, type_name, {}, {plain_key(names)...}, {}, false, false};
}
template <size_t N>
constexpr UnionForm<N> untagged(std::string_view type_name) {
  return {UnionKind::kUntagged, type_name, {}, {}, {}, false, false};
}

template <class T>
concept Union = requires(T t) {
  T::union_form;
  t.value;
};

// ---------------------------------------------------------------------------
// Internals shared by the generic readers.

namespace detail {

template <class Tuple, class F, size_t... I>
constexpr void for_each_impl(const Tuple& t, F&& f, std::index_sequence<I...>) {
  (f(std::integral_constant<size_t, I>{}, std::get<I>(t)), ...);
}
template <class Tuple, class F>
constexpr void for_each(const Tuple& t, F&& f) {
  for_each_impl(t, std::forward<F>(f), std::make_index_sequence<std::tuple_size_v<Tuple>>{});
}

template <class T>
constexpr size_t field_count() {
  return std::tuple_size_v<std::remove_cvref_t<decltype(T::fields)>>;
}

template <class T>
constexpr bool has_flatten() {
  bool any = false;
  for_each(T::fields, [&](auto, const auto& f) { any = any || f.flattened(); });
  return any;
}

template <class T>
constexpr size_t own_field_count() {
  size_t n = 0;
  for_each(T::fields, [&](auto, const auto& f) { n += f.flattened() ? 0 : 1; });
  return n;
}

}  // namespace detail

}  // namespace record

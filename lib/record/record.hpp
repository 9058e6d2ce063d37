// The record framework: a record states its form once, as a table of fields,
// and everything generic (reading from any Source, writing to any Sink) is
// derived from that table.
//
//   struct ImageUrl {
//     std::string url;
//     std::optional<Detail> detail;
//     static constexpr std::string_view record_name = "ImageUrl";
//     static constexpr auto fields = record::fields(
//         record::field<&ImageUrl::url>("url"),
//         record::field<&ImageUrl::detail>("detail"));
//   };
//
// Forms (each chosen by what the type declares):
//  - record: `record_name` + `fields`. Read from a map (keys by text, bytes or
//    position number; unknown keys skipped unread; a repeated key fails even
//    when its first value was null; then the first missing required field in
//    declared order fails) or from a sequence of the field values in declared
//    order: from buffered content always, from a Python object only when the
//    record says `positional_from_python = true`. A field marked flatten() is read,
//    after the holder's own fields, from the entries the holder did not
//    claim; such a record has no positional form. Optional members
//    (std::optional) are absent when the key is missing or the value is null
//    and are left out when written, unless marked write_null().
//    `struct_variant = true` makes the body of a union variant say "struct
//    variant U::V" in its texts.
//  - name-only enumeration: a C++ enum with `record::EnumNames<E>` specialised.
//    Read from its name, or from a one-entry map {name: null} whose key may
//    also be bytes or the position number; in buffered content a bare value
//    of another kind fails with "..., expected string or map".
//  - union: a struct holding `std::variant<...> value` with a `union_form` of
//    record::tagged (tag field in the map or first in a sequence),
//    record::external (a single-key map {name: payload}) or record::untagged
//    (alternatives tried in order on buffered content).
//  - anything else with record::Traits<T> specialised (decimal readers etc.).
//  - record::Box<T>: a deep-copying heap box for self-containing records.
//
// Field policies: field<&T::m, Policy>(...) reads and writes the member (or,
// for std::optional<U>, the U inside) through Policy::read(Source&) ->
// Result<U> and Policy::write(const U&, Sink&), instead of Traits<U>. A
// policy of a non-optional member may add `static bool skip(const U&)`: the
// field is left out when written while it returns true.
//
// with_default(): a missing key, or a missing trailing value of the sequence
// form, gives the member's default (the value-initialised record's member).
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

#include "lib/json/value.hpp"
#include "lib/record/content.hpp"
#include "lib/record/content_source.hpp"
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

template <auto Member, class Policy = UseTraits>
constexpr Field<Member, Policy> field(std::string_view name) {
  return {name, 0};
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

// ---------------------------------------------------------------------------
// Unions.

enum class UnionKind : uint8_t { kTagged, kExternal, kUntagged };

template <size_t N>
struct UnionForm {
  UnionKind kind;
  std::string_view type_name;
  std::string_view tag;  // kTagged only
  std::array<std::string_view, N> names;
};

template <class... Names>
constexpr UnionForm<sizeof...(Names)> tagged(std::string_view tag, std::string_view type_name,
                                             Names... names) {
  return {UnionKind::kTagged, type_name, tag, {std::string_view(names)...}};
}
template <class... Names>
constexpr UnionForm<sizeof...(Names)> external(std::string_view type_name, Names... names) {
  return {UnionKind::kExternal, type_name, {}, {std::string_view(names)...}};
}
template <size_t N>
constexpr UnionForm<N> untagged(std::string_view type_name) {
  return {UnionKind::kUntagged, type_name, {}, {}};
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

// Reads one field's value from `s` into the member.
template <class F, class T>
Status read_member(const F& f, T& out, Source& s) {
  auto& member = out.*(MemberPtr<F>::value);
  (void)f;
  if constexpr (F::optional) {
    if (s.is_none()) {
      member.reset();
      return ok();
    }
  }
  auto r = F::read_value(s);
  if (!r.ok()) return base::err(std::move(r).error());
  member = std::move(r).value();
  return ok();
}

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

}  // namespace detail

// ---------------------------------------------------------------------------
// Records.

template <Record T>
class RecordVisitor final : public Visitor {
 public:
  static constexpr size_t kFields = detail::field_count<T>();
  static constexpr bool kFlatten = detail::has_flatten<T>();

  // `positional`: whether the sequence form is accepted (buffered content
  // only; a Python object must be a mapping).
  RecordVisitor(T& out, bool positional) : out_(out), positional_(positional) {}
  Expected expecting() const override { return detail::record_expecting<T>(); }

  Status visit_map(MapAccess& map) override {
    std::bitset<kFields + 1> seen;
    ContentMap unclaimed;
    for (;;) {
      auto more = map.next([&](const Key& key, Source& value) -> Status {
        Status st = ok();
        bool claimed = false;
        size_t position = 0;
        detail::for_each(T::fields, [&](auto index, const auto& f) {
          if (claimed || f.flattened()) return;
          if (key.names(f.name, position)) {
            claimed = true;
            if (seen[index]) {
              st = fail(Message::duplicate_field(f.name));
            } else {
              seen[index] = true;
              st = detail::read_member(f, out_, value);
            }
          }
          ++position;
        });
        if (claimed || !st.ok()) return st;
        if constexpr (kFlatten) {
          auto buffered = value.buffer();
          if (!buffered.ok()) return base::err(std::move(buffered).error());
          Content k = content_of_key(key);
          unclaimed.emplace_back(std::move(k), std::move(buffered).value());
        }
        return ok();
      });
      if (!more.ok()) return base::err(std::move(more).error());
      if (!more.value()) break;
    }
    Status missing = ok();
    detail::for_each(T::fields, [&](auto index, const auto& f) {
      if (!missing.ok() || seen[index] || f.flattened()) return;
      if (f.required()) missing = fail(Message::missing_field(f.name));
    });
    if (!missing.ok()) return missing;
    if constexpr (kFlatten) {
      Content rest(std::move(unclaimed));
      Status st = ok();
      detail::for_each(T::fields, [&](auto, const auto& f) {
        if (!st.ok() || !f.flattened()) return;
        ContentSource source(rest);
        st = detail::read_member(f, out_, source);
      });
      return st;
    }
    return ok();
  }

  Status visit_seq(SeqAccess& seq) override {
    if constexpr (kFlatten) {
      return invalid("sequence");
    } else {
      if (!positional_) return invalid("sequence");
      const size_t total = seq.size();
      Status st = ok();
      size_t consumed = 0;
      detail::for_each(T::fields, [&](auto, const auto& f) {
        if (!st.ok()) return;
        auto more = seq.next([&](Source& item) { return detail::read_member(f, out_, item); });
        if (!more.ok()) {
          st = base::err(std::move(more).error());
        } else if (!more.value() && (f.flags & kDefault)) {
          // A missing trailing value of a field with a default keeps the default.
        } else if (!more.value()) {
          st = fail(Message::invalid_length(consumed, expecting().with_elements(kFields)));
        } else {
          ++consumed;
        }
      });
      if (!st.ok()) return st;
      if (total > kFields) {
        return fail(Message::invalid_length(
            total, Expected(Expected::Form::kElementsInSequence, {}, kFields)));
      }
      return ok();
    }
  }

 private:
  T& out_;
  bool positional_;
};

// Writes the record's entries (not the braces), flattened members inline.
template <Record T>
void write_entries(const T& v, Sink& s) {
  detail::for_each(T::fields, [&](auto index, const auto& f) {
    using F = std::remove_cvref_t<decltype(f)>;
    constexpr bool kFlat = std::get<decltype(index)::value>(T::fields).flattened();
    const auto& member = v.*(MemberPtr<F>::value);
    if constexpr (kFlat) {
      if constexpr (F::optional) {
        if (member) write_entries(*member, s);
      } else {
        write_entries(member, s);
      }
      return;
    } else {
      if constexpr (!F::optional && SkipPolicy<typename F::PolicyType, typename F::Type>) {
        if (F::PolicyType::skip(member)) return;
      }
      if constexpr (F::optional) {
        if (!member) {
          if ((f.flags & kWriteNull) || s.writes_absent_optionals()) {
            s.key(f.name);
            s.null();
          }
          return;
        }
        s.key(f.name);
        F::write_value(*member, s);
      } else {
        s.key(f.name);
        F::write_value(member, s);
      }
    }
  });
}

template <Record T>
struct Traits<T> {
  static Result<T> read(Source& s) {
    T out{};
    RecordVisitor<T> v(out, !s.lenient() || detail::positional_from_python<T>());
    auto st = s.read_any(v);
    if (!st.ok()) return base::err(std::move(st).error());
    return out;
  }
  static void write(const T& v, Sink& s) {
    s.begin_map(detail::field_count<T>());
    write_entries(v, s);
    s.end_map();
  }
};

// ---------------------------------------------------------------------------
// Name-only enumerations.

template <NamedEnum E>
struct Traits<E> {
  static Result<E> read(Source& s) {
    constexpr auto& names = EnumNames<E>::names;
    E out{};
    auto st = s.read_enum("string or map", [&](const Key& key, Source* payload) -> Status {
      // In buffered content a bare value must be the name as text; a
      // position number or bytes name a value only as the key of the
      // one-entry map form.
      if (!payload && !s.lenient() && key.kind != Key::Kind::kStr) {
        return fail(Message::invalid_type(key.kind == Key::Kind::kIndex
                                              ? Unexpected::u64(key.index)
                                              : Unexpected::text("byte array"),
                                          "string or map"));
      }
      auto index = detail::match_variant(key, names);
      if (!index.ok()) return base::err(std::move(index).error());
      if (payload && !payload->lenient()) {
        auto unit = detail::check_unit_payload(payload);
        if (!unit.ok()) return unit;
      }
      out = static_cast<E>(index.value());
      return ok();
    });
    if (!st.ok()) return base::err(std::move(st).error());
    return out;
  }
  static void write(E v, Sink& s) { s.string(EnumNames<E>::names[static_cast<size_t>(v)]); }
};

// ---------------------------------------------------------------------------
// Unions.

namespace detail {

template <class V, size_t I = 0>
Status read_alternative(size_t index, V& out, Source& s) {
  if constexpr (I < std::variant_size_v<V>) {
    if (index == I) {
      using Alt = std::variant_alternative_t<I, V>;
      auto r = Traits<Alt>::read(s);
      if (!r.ok()) return base::err(std::move(r).error());
      out.template emplace<I>(std::move(r).value());
      return ok();
    }
    return read_alternative<V, I + 1>(index, out, s);
  } else {
    QUORUM_FAULT("variant index out of range");
  }
}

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

template <Union T>
struct Traits<T> {
  using V = decltype(T::value);
  static constexpr auto& form = T::union_form;

  static Result<T> read(Source& s) {
    T out{};
    if constexpr (form.kind == UnionKind::kTagged) {
      static_assert(form.names.size() == std::variant_size_v<V>);
      auto direct = s.read_tagged(form.tag, [&](Source& tag, Source& body) -> Status {
        QUORUM_TRY(size_t index, detail::read_variant_tag(
                                     tag, form.names, detail::tag_identifiers_from_python<T>()));
        return detail::read_alternative(index, out.value, body);
      });
      if (direct) {
        QUORUM_CHECK(std::move(*direct));
        return out;
      }
      detail::TaggedVisitor v(form.type_name, form.tag, form.names,
                              detail::tag_identifiers_from_python<T>());
      auto st = s.read_any(v);
      if (!st.ok()) return base::err(std::move(st).error());
      ContentSource body(v.rest);
      auto r = detail::read_alternative(v.index, out.value, body);
      if (!r.ok()) return base::err(std::move(r).error());
    } else if constexpr (form.kind == UnionKind::kExternal) {
      static_assert(form.names.size() == std::variant_size_v<V>);
      constexpr Expected expected(Expected::Form::kEnum, form.type_name);
      auto st = s.read_enum(expected, [&](const Key& key, Source* payload) -> Status {
        // A bare number is no variant name: only a string or a map is an enum.
        if (!payload && key.kind == Key::Kind::kIndex) {
          return fail(Message::invalid_type(Unexpected::u64(key.index), expected));
        }
        auto index = detail::match_variant(key, form.names);
        if (!index.ok()) return base::err(std::move(index).error());
        if (!payload) {
          return fail(Message::invalid_type(Unexpected::text("unit variant"), "newtype variant"));
        }
        return detail::read_alternative(index.value(), out.value, *payload);
      });
      if (!st.ok()) return base::err(std::move(st).error());
    } else if (const Content* in_place = s.content()) {
      // Already buffered (a nested value of an outer untagged union): read
      // it in place, so nesting does not copy each subtree once per level.
      QUORUM_CHECK(try_untagged(*in_place, out.value));
    } else {
      auto buffered = s.buffer();
      if (!buffered.ok()) return base::err(std::move(buffered).error());
      QUORUM_CHECK(try_untagged(buffered.value(), out.value));
    }
    return out;
  }

  // Tries each alternative in order. A failed try costs no text (errors
  // are kinds); only a pending interpreter exception ends the tries early.
  template <size_t I = 0>
  static Status try_untagged(const Content& c, V& out) {
    if constexpr (I < std::variant_size_v<V>) {
      ContentSource source(c);
      auto r = Traits<std::variant_alternative_t<I, V>>::read(source);
      if (r.ok()) {
        out.template emplace<I>(std::move(r).value());
        return ok();
      }
      if (r.error().message.fatal()) return base::err(std::move(r).error());
      return try_untagged<I + 1>(c, out);
    } else {
      return fail(Message::no_untagged_match(form.type_name));
    }
  }

  static void write(const T& v, Sink& s) {
    std::visit(
        [&](const auto& alt) {
          using Alt = std::remove_cvref_t<decltype(alt)>;
          if constexpr (form.kind == UnionKind::kTagged) {
            s.begin_map(0);
            s.key(form.tag);
            s.string(form.names[v.value.index()]);
            write_entries<Alt>(alt, s);
            s.end_map();
          } else if constexpr (form.kind == UnionKind::kExternal) {
            s.begin_map(1);
            s.key(form.names[v.value.index()]);
            Traits<Alt>::write(alt, s);
            s.end_map();
          } else {
            Traits<Alt>::write(alt, s);
          }
        },
        v.value);
  }
};

// ---------------------------------------------------------------------------
// Scalars, optional values, lists, maps and free JSON values.

template <>
struct Traits<bool> {
  static Result<bool> read(Source& s) { return s.read_bool(); }
  static void write(bool v, Sink& s) { s.boolean(v); }
};

template <class I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<I, uint8_t>) return "u8";
  if constexpr (std::is_same_v<I, uint16_t>) return "u16";
  if constexpr (std::is_same_v<I, uint32_t>) return "u32";
  if constexpr (std::is_same_v<I, uint64_t>) return "u64";
  if constexpr (std::is_same_v<I, int8_t>) return "i8";
  if constexpr (std::is_same_v<I, int16_t>) return "i16";
  if constexpr (std::is_same_v<I, int32_t>) return "i32";
  if constexpr (std::is_same_v<I, int64_t>) return "i64";
}

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Traits<I> {
  static Result<I> read(Source& s) {
    auto r = s.read_integer(integer_name<I>());
    if (!r.ok()) return base::err(std::move(r).error());
    __int128 v = r.value();
    if (v < static_cast<__int128>(std::numeric_limits<I>::min()) ||
        v > static_cast<__int128>(std::numeric_limits<I>::max())) {
      return fail(Message::invalid_value(v < 0 ? Unexpected::i64(static_cast<int64_t>(v))
                                               : Unexpected::u64(static_cast<uint64_t>(v)),
                                         integer_name<I>()));
    }
    return static_cast<I>(v);
  }
  static void write(I v, Sink& s) {
    if constexpr (std::is_signed_v<I>) {
      s.i64(v);
    } else {
      s.u64(v);
    }
  }
};

template <>
struct Traits<double> {
  static Result<double> read(Source& s) { return s.read_f64(); }
  static void write(double v, Sink& s) { s.f64(v); }
};

template <>
struct Traits<std::string> {
  static Result<std::string> read(Source& s) { return s.read_string(); }
  static void write(const std::string& v, Sink& s) { s.string(v); }
};

template <class T>
struct Traits<std::optional<T>> {
  static Result<std::optional<T>> read(Source& s) {
    if (s.is_none()) return std::optional<T>();
    auto r = Traits<T>::read(s);
    if (!r.ok()) return base::err(std::move(r).error());
    return std::optional<T>(std::move(r).value());
  }
  static void write(const std::optional<T>& v, Sink& s) {
    if (v) {
      Traits<T>::write(*v, s);
    } else {
      s.null();
    }
  }
};

template <class T, class Policy = UseTraits>
class SeqVisitor final : public Visitor {
 public:
  explicit SeqVisitor(std::vector<T>& out) : out_(out) {}
  Expected expecting() const override { return "a sequence"; }
  Status visit_seq(SeqAccess& seq) override {
    out_.reserve(reserve_hint(seq.size()));
    for (;;) {
      auto more = seq.next([&](Source& item) -> Status {
        Result<T> r = [&] {
          if constexpr (std::is_same_v<Policy, UseTraits>) {
            return Traits<T>::read(item);
          } else {
            return Policy::read(item);
          }
        }();
        if (!r.ok()) return base::err(std::move(r).error());
        out_.push_back(std::move(r).value());
        return ok();
      });
      if (!more.ok()) return base::err(std::move(more).error());
      if (!more.value()) return ok();
    }
  }

 private:
  std::vector<T>& out_;
};

template <class T>
struct Traits<std::vector<T>> {
  static Result<std::vector<T>> read(Source& s) {
    std::vector<T> out;
    SeqVisitor<T> v(out);
    auto st = s.read_seq(v);
    if (!st.ok()) return base::err(std::move(st).error());
    return out;
  }
  static void write(const std::vector<T>& v, Sink& s) {
    s.begin_seq(v.size());
    for (const auto& item : v) Traits<T>::write(item, s);
    s.end_seq();
  }
};

// An insertion-ordered map from text keys; a repeated key replaces the value
// in the first key's position.
template <class V>
struct Map {
  std::vector<std::pair<std::string, V>> entries;

  const V* find(std::string_view key) const {
    for (const auto& [k, v] : entries) {
      if (k == key) return &v;
    }
    return nullptr;
  }
  V* find(std::string_view key) {
    for (auto& [k, v] : entries) {
      if (k == key) return &v;
    }
    return nullptr;
  }
  void set(std::string key, V value) {
    if (V* existing = find(key)) {
      *existing = std::move(value);
    } else {
      entries.emplace_back(std::move(key), std::move(value));
    }
  }
  friend bool operator==(const Map&, const Map&) = default;
};

template <class V>
class MapVisitor final : public Visitor {
 public:
  static constexpr size_t kLinearLimit = 32;

  explicit MapVisitor(Map<V>& out) : out_(out) {}
  Expected expecting() const override { return "a map"; }
  Status visit_map(MapAccess& map) override {
    out_.entries.reserve(map.size());
    // Large maps find repeated keys through a hash index, so that reading n
    // entries costs O(n) rather than Map::set's O(n^2).
    const bool indexed = map.size() > kLinearLimit;
    std::unordered_map<std::string, size_t> positions;
    if (indexed) positions.reserve(map.size());
    for (;;) {
      auto more = map.next([&](const Key& key, Source& value) -> Status {
        if (key.kind != Key::Kind::kStr) {
          return fail(Message::invalid_type(key.kind == Key::Kind::kIndex
                                                ? Unexpected::u64(key.index)
                                                : Unexpected::text("byte array"),
                                            "a string key"));
        }
        auto r = Traits<V>::read(value);
        if (!r.ok()) return base::err(std::move(r).error());
        if (!indexed) {
          out_.set(std::string(key.text), std::move(r).value());
          return ok();
        }
        auto [at, inserted] = positions.try_emplace(std::string(key.text), out_.entries.size());
        if (inserted) {
          out_.entries.emplace_back(std::string(key.text), std::move(r).value());
        } else {
          out_.entries[at->second].second = std::move(r).value();
        }
        return ok();
      });
      if (!more.ok()) return base::err(std::move(more).error());
      if (!more.value()) return ok();
    }
  }

 private:
  Map<V>& out_;
};

template <class V>
struct Traits<Map<V>> {
  static Result<Map<V>> read(Source& s) {
    Map<V> out;
    MapVisitor<V> v(out);
    auto st = s.read_any(v);
    if (!st.ok()) return base::err(std::move(st).error());
    return out;
  }
  static void write(const Map<V>& m, Sink& s) {
    s.begin_map(m.entries.size());
    for (const auto& [k, v] : m.entries) {
      s.key(k);
      Traits<V>::write(v, s);
    }
    s.end_map();
  }
};

// A value held on the heap, for a record that contains a record of its own
// type (a schema's item schema). Copies are deep, so the holder stays a plain
// value; reading and writing are those of T.
//
// Invariant: holds a T except after being moved from; a moved-from box may
// only be assigned to, copied or destroyed.
template <class T>
class Box {
 public:
  Box() : p_(std::make_unique<T>()) {}
  explicit Box(T v) : p_(std::make_unique<T>(std::move(v))) {}
  Box(const Box& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& o) {
    if (this != &o) p_ = o.p_ ? std::make_unique<T>(*o.p_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }

 private:
  std::unique_ptr<T> p_;
};

template <class T>
struct Traits<Box<T>> {
  static Result<Box<T>> read(Source& s) {
    auto r = Traits<T>::read(s);
    if (!r.ok()) return base::err(std::move(r).error());
    return Box<T>(std::move(r).value());
  }
  static void write(const Box<T>& v, Sink& s) { Traits<T>::write(*v, s); }
};

// Free JSON values: each kind read as itself (a boolean is never an integer).
template <>
struct Traits<json::Value> {
  static Result<json::Value> read(Source& s);
  static void write(const json::Value& v, Sink& s);
};

// ---------------------------------------------------------------------------
// Whole-value conveniences.

// The compact JSON text of a value, appended to `out`.
template <class T>
void write_json(const T& v, std::string& out) {
  JsonSink sink(out);
  Traits<T>::write(v, sink);
}
template <class T>
std::string to_json(const T& v) {
  std::string out;
  write_json(v, out);
  return out;
}
template <class T>
json::Value to_value(const T& v) {
  ValueSink sink;
  Traits<T>::write(v, sink);
  return sink.take();
}

// Reads a T from buffered content (strict rules).
template <class T>
Result<T> from_content(const Content& c) {
  ContentSource s(c);
  return Traits<T>::read(s);
}

// Content of a json::Value (non-negative integers as u64, negative as i64).
Content content_from_json(const json::Value& v);

}  // namespace record

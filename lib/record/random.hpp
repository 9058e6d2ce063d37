// Random records from their tables: a record's `random` constructor is
// derived from the same field table that drives its reading and writing.
//
// How to declare. A record draws its fields in table order, each by its
// type's default draw (below); a field that draws otherwise names a draw
// policy on its row, and a record whose constructor runs under a recursion
// guard says so with an option:
//
//   struct Usage {
//     uint64_t completion_tokens = 0;
//     uint64_t cached = 0;
//     std::optional<std::string> model;
//     std::optional<decimal::Decimal> cost;
//
//     static constexpr std::string_view record_name = "Usage";
//     static constexpr bool random_guard = true;  // optional, see "Guards"
//     static constexpr auto fields = record::fields(
//         record::field<&Usage::completion_tokens>("completion_tokens"),
//         record::field<&Usage::cached>("cached").draw(record::draws::u16),
//         record::field<&Usage::model>("model").draw(record::draws::one_of("a", "b")),
//         record::field<&Usage::cost, decimal_readers::NumericDecimalVisitor>("cost"));
//   };
//
//   record::draw<Usage>(u);  // where a Usage is drawn; include
//                            // src/random_values.hpp for decimals and JSON
//
// The draw walks the record's descriptor (draw_record) with a constant row
// per field: the member type's draw under the field's policy. A record with
// draws that do not follow its fields declares its own
// `static rng::BuildResult<T> random(rng::Unstructured&)` instead.
//
// Unions (record::tagged, record::external, record::untagged) are drawn the
// same way with record::random_from_table<U>: one choice among the variants
// in declared order (floor(x * n / 2^32) of a 32-bit draw x, drawn even for
// one variant), then the chosen variant by its own draw. A name-only
// enumeration is one such choice among its names, a constant tag
// (record::Tag) the same choice among its one name.
//
// Default draws, by member type (record::draw<T>):
//  - a type with `static rng::BuildResult<T> random(rng::Unstructured&)`:
//    that constructor (so hand-written and derived constructors mix freely);
//  - a record or a union without one: random_from_table<T>;
//  - std::string: a text draw; bool: a boolean draw;
//  - uint8_t, uint16_t, uint32_t, int32_t: a draw of that width; uint64_t and
//    int64_t: a 32-bit draw widened (unsigned, or signed with its sign), as
//    every count, index and bound of the system is drawn; float: a 32-bit
//    float; double: a 32-bit float widened;
//  - std::optional<X>: a boolean, then X when it is true (an optional member
//    is drawn the same way, the policy applying to X);
//  - std::vector<X>: a list grown while a drawn boolean says continue;
//  - record::Map<X>: the same growth, each step a text key, then X (a key
//    drawn again replaces the earlier value in its place);
//  - record::Box<X>: X;
//  - anything else: specialise record::Draw<T> with
//    `static rng::BuildResult<T> draw(rng::Unstructured&)` beside the type's
//    record::Traits (decimal::Decimal and json::Value: src/random_values.hpp).
//
// Draw policies (record::draws), data on the field row:
//  - as<X> (u32, i32, u16, u8, f32 name the common ones): draw an X and
//    convert it to the member's type; applied to each item of a list;
//  - one_of(v0, v1, ...): one choice among the values, converted to the
//    member's type;
//  - up_to(n): a list grown while a drawn boolean says continue, at most n
//    items (no boolean is drawn once it holds n);
//  - skip: not drawn; the member keeps its value-initialised default.
//
// Guards: `static constexpr bool random_guard = true` runs the record's
// derived constructor under rng::with_recursion_guard<Record>;
// `using random_guard_tag = Tag;` runs it under a guard shared by every type
// that names Tag. Records that cannot contain themselves need none.
//
// Hand-written `random`s remain only where a record's draws do not follow its
// fields (a boolean before the variant, draws that are not the members').
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "lib/rand/unstructured.hpp"
#include "lib/record/record.hpp"

namespace record {

// Specialise for a type that has no default draw below:
// `static rng::BuildResult<T> draw(rng::Unstructured&)`.
template <class T, class = void>
struct Draw {};

template <class T>
rng::BuildResult<T> draw(rng::Unstructured& u);

template <class T>
rng::BuildResult<T> random_from_table(rng::Unstructured& u);

// ---------------------------------------------------------------------------
// Draw policies.

namespace draws {

template <class X>
struct As {
  template <class V>
  rng::BuildResult<V> draw(rng::Unstructured& u) const {
    if constexpr (requires { typename V::value_type; } && !std::is_same_v<V, std::string>) {
      return u.list(
          [this](rng::Unstructured& w) { return this->template draw<typename V::value_type>(w); });
    } else {
      auto x = record::draw<X>(u);
      if (!x.ok()) return base::err(x.error());
      return static_cast<V>(x.value());
    }
  }
};
template <class X>
inline constexpr As<X> as{};
inline constexpr As<uint32_t> u32{};
inline constexpr As<int32_t> i32{};
inline constexpr As<uint16_t> u16{};
inline constexpr As<uint8_t> u8{};
inline constexpr As<float> f32{};

template <class X, size_t N>
struct OneOf {
  std::array<X, N> values;
  template <class V>
  rng::BuildResult<V> draw(rng::Unstructured& u) const {
    return V(values[u.choose(static_cast<uint32_t>(N))]);
  }
};
template <class... X>
constexpr auto one_of(X... values) {
  using C = std::common_type_t<X...>;
  return OneOf<C, sizeof...(X)>{{C(values)...}};
}

struct UpTo {
  size_t max;
  template <class V>
  rng::BuildResult<V> draw(rng::Unstructured& u) const {
    V out;
    while (out.size() < max && u.boolean()) {
      auto item = record::draw<typename V::value_type>(u);
      if (!item.ok()) return base::err(item.error());
      out.push_back(std::move(item).value());
    }
    return out;
  }
};
constexpr UpTo up_to(size_t max) { return UpTo{max}; }

struct Skip {};
inline constexpr Skip skip{};

}  // namespace draws

// ---------------------------------------------------------------------------
// Default draws of the framework's own types.

template <>
struct Draw<std::string> {
  static rng::BuildResult<std::string> draw(rng::Unstructured& u) { return u.string(); }
};
template <>
struct Draw<bool> {
  static rng::BuildResult<bool> draw(rng::Unstructured& u) { return u.boolean(); }
};
template <>
struct Draw<uint8_t> {
  static rng::BuildResult<uint8_t> draw(rng::Unstructured& u) { return u.u8(); }
};
template <>
struct Draw<uint16_t> {
  static rng::BuildResult<uint16_t> draw(rng::Unstructured& u) { return u.u16(); }
};
template <>
struct Draw<uint32_t> {
  static rng::BuildResult<uint32_t> draw(rng::Unstructured& u) { return u.u32(); }
};
template <>
struct Draw<int32_t> {
  static rng::BuildResult<int32_t> draw(rng::Unstructured& u) { return u.i32(); }
};
template <>
struct Draw<uint64_t> {
  static rng::BuildResult<uint64_t> draw(rng::Unstructured& u) { return uint64_t{u.u32()}; }
};
template <>
struct Draw<int64_t> {
  static rng::BuildResult<int64_t> draw(rng::Unstructured& u) { return int64_t{u.i32()}; }
};
template <>
struct Draw<float> {
  static rng::BuildResult<float> draw(rng::Unstructured& u) { return u.f32(); }
};
template <>
struct Draw<double> {
  static rng::BuildResult<double> draw(rng::Unstructured& u) {
    return static_cast<double>(u.f32());
  }
};
template <class X>
struct Draw<std::optional<X>> {
  static rng::BuildResult<std::optional<X>> draw(rng::Unstructured& u) {
    return u.optional(&record::draw<X>);
  }
};
template <class X>
struct Draw<std::vector<X>> {
  static rng::BuildResult<std::vector<X>> draw(rng::Unstructured& u) {
    return u.list(&record::draw<X>);
  }
};
template <class X>
struct Draw<Map<X>> {
  static rng::BuildResult<Map<X>> draw(rng::Unstructured& u) {
    Map<X> out;
    while (u.boolean()) {
      std::string key = u.string();
      auto value = record::draw<X>(u);
      if (!value.ok()) return base::err(value.error());
      out.set(std::move(key), std::move(value).value());
    }
    return out;
  }
};
template <class X>
struct Draw<Box<X>> {
  static rng::BuildResult<Box<X>> draw(rng::Unstructured& u) {
    auto value = record::draw<X>(u);
    if (!value.ok()) return base::err(value.error());
    return Box<X>(std::move(value).value());
  }
};

// ---------------------------------------------------------------------------
// Derived constructors.

namespace detail {

template <class>
inline constexpr bool kNoDraw = false;

// The counter of the record's recursion guard, if it has one
// (DrawTable::guard).
template <class T>
constexpr auto guard_of() -> uint32_t& (*)() {
  if constexpr (requires { typename T::random_guard_tag; }) {
    return &rng::recursion_counter<typename T::random_guard_tag>;
  } else if constexpr (requires { T::random_guard; }) {
    static_assert(T::random_guard, "say random_guard = true or leave it out");
    return &rng::recursion_counter<T>;
  } else {
    return nullptr;
  }
}

// Whether T is drawn by its table: a record or union without a constructor
// of its own (Draw<T> or T::random).
template <class T>
constexpr bool drawn_by_table() {
  if constexpr (requires(rng::Unstructured & u) { Draw<T>::draw(u); }) {
    return false;
  } else if constexpr (requires(rng::Unstructured & u) {
                         { T::random(u) } -> std::same_as<rng::BuildResult<T>>;
                       }) {
    return false;
  } else {
    return Record<T> || Union<T>;
  }
}

// The table T is drawn by (draw_by_table).
template <class T>
struct TableDraw;

// Draws a T into `out` (a default-made T): a record or union without a
// constructor of its own is drawn by its table in its place, anything else
// drawn and moved in.
template <class T>
std::optional<rng::BuildError> draw_into(rng::Unstructured& u, T& out) {
  if constexpr (drawn_by_table<T>()) {
    return draw_by_table(u, &TableDraw<T>::table, &out);
  } else {
    auto r = record::draw<T>(u);
    if (!r.ok()) return r.error();
    out = std::move(r).value();
    return std::nullopt;
  }
}

// Draws a member of type M by the draw policy P (at `policy`): one function
// per member type and policy, whatever record holds it.
template <class M, class P>
std::optional<rng::BuildError> draw_member(rng::Unstructured& u, const void* policy, void* p) {
  M& member = *static_cast<M*>(p);
  using V = typename IsOptional<M>::Inner;
  V* value = nullptr;
  if constexpr (IsOptional<M>::value) {
    if (!u.boolean()) {
      member.reset();
      return std::nullopt;
    }
    value = &member.emplace();
  } else {
    value = &member;
  }
  if constexpr (std::is_same_v<P, DefaultDraw>) {
    (void)policy;
    return draw_into(u, *value);
  } else {
    auto r = static_cast<const P*>(policy)->template draw<V>(u);
    if (!r.ok()) return r.error();
    *value = std::move(r).value();
    return std::nullopt;
  }
}

// How a member of type M is drawn by its type's default draw: a record or
// union drawn by its table through its table's row, anything else by its
// own draw.
template <class M>
constexpr DrawRow default_draw_row() {
  if constexpr (drawn_by_table<M>()) {
    return DrawRow{&draw_by_table, &TableDraw<M>::table};
  } else {
    return DrawRow{&draw_member<M, DefaultDraw>, nullptr};
  }
}

// How each field of T is drawn, in table order (DrawRow).
template <class T>
constexpr auto draw_rows() {
  std::array<DrawRow, field_count<T>()> out{};
  for_each(T::fields, [&](auto index, const auto& f) {
    using F = std::remove_cvref_t<decltype(f)>;
    using P = std::remove_cvref_t<decltype(f.draw_policy)>;
    if constexpr (std::is_same_v<P, DefaultDraw>) {
      out[index] = default_draw_row<typename F::Type>();
    } else if constexpr (!std::is_same_v<P, draws::Skip>) {
      out[index] = DrawRow{&draw_member<typename F::Type, P>,
                           &std::get<decltype(index)::value>(T::fields).draw_policy};
    }
  });
  return out;
}
template <class T>
inline constexpr auto kDrawRows = draw_rows<T>();

// How each alternative of the union U is drawn, in declared order: by its
// type's default draw, the row any member of that type has.
template <class U>
inline constexpr auto kDrawAlternatives = []<size_t... I>(std::index_sequence<I...>) {
  using V = decltype(U::value);
  return std::array<DrawRow, sizeof...(I)>{default_draw_row<std::variant_alternative_t<I, V>>()...};
}
(std::make_index_sequence<std::variant_size_v<decltype(U::value)>>{});

template <class T>
struct TableDraw {
  static constexpr DrawTable table = [] {
    if constexpr (Record<T>) {
      return DrawTable{&descriptor<T>(), nullptr, kDrawRows<T>, guard_of<T>()};
    } else {
      static_assert(Union<T>, "random_from_table needs a record or a union");
      return DrawTable{nullptr, &union_descriptor<T>(), kDrawAlternatives<T>, guard_of<T>()};
    }
  }();
};

}  // namespace detail

// The constructor a record's or union's `random` returns: fields in table
// order, or a variant choice and then the variant; under the type's guard.
template <class T>
rng::BuildResult<T> random_from_table(rng::Unstructured& u) {
  T out{};  // readable records are value-initialisable: Traits<T>::read starts so too
  if (auto failed = draw_by_table(u, &detail::TableDraw<T>::table, &out)) {
    return base::err(*failed);
  }
  return out;
}

template <class T>
rng::BuildResult<T> draw(rng::Unstructured& u) {
  if constexpr (requires { Draw<T>::draw(u); }) {
    return Draw<T>::draw(u);
  } else if constexpr (requires {
                         { T::random(u) } -> std::same_as<rng::BuildResult<T>>;
                       }) {
    return T::random(u);
  } else if constexpr (Record<T> || Union<T>) {
    return random_from_table<T>(u);
  } else if constexpr (NamedEnum<T>) {
    return static_cast<T>(u.choose(static_cast<uint32_t>(EnumNames<T>::names.size())));
  } else if constexpr (kIsTag<T>) {
    // The choice of its one name, drawn as for a one-name enumeration.
    (void)u.choose(1);
    return T{};
  } else {
    static_assert(detail::kNoDraw<T>,
                  "no draw for this type: give it a `random`, specialise record::Draw, or "
                  "include src/random_values.hpp for decimals and JSON values");
  }
}

}  // namespace record

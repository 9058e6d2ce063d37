// One generic compile for expression records: an expression record (whose
// members are slots, lists of slots and nested expression records) becomes
// its plain record field by field, in table order, the first failure ending
// the compilation.
//
// How to declare. The expression record and the plain record have the same
// fields in the same order (or, for unions, the same variants in the same
// order); the compile method is one line:
//
//   Result<DeveloperMessage> DeveloperMessageExpression::compile(const Params& p) && {
//     return compile_record<DeveloperMessage>(std::move(*this), p);
//   }
//
// Each field is compiled by its slot policy (record::SlotCompile on the field
// row, `.slot(record::SlotCompile::kPassThrough)`), by default from its shape:
//  - a slot WithExpression<T>: exactly one value (compile_one), which is then
//    compiled into the plain member's type as below;
//  - a list of slots: one-or-many flattened: each slot gives one value or a
//    list of them (compile_one_or_many), spliced in order, and each value is
//    compiled into the plain list's item type;
//  - kOneOrMany on a slot: its one value or list of values becomes the plain
//    member's list;
//  - kPassThrough: the member is moved over unevaluated.
// A value compiles into the plain type by its shape: an optional into an
// optional (absent stays absent); a type with `compile(params) &&` by that
// method; a record or a union of the same shape field by field or variant by
// variant; the plain type itself by moving it.
#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "lib/record/record.hpp"
#include "src/functions/expression/compile.hpp"

namespace functions::expression::expression {

template <class P, class E>
error::Result<P> compile_record(E&& e, const Params& params);

namespace compile_detail {

template <class T>
struct IsSlot : std::false_type {};
template <class T>
struct IsSlot<WithExpression<T>> : std::true_type {
  using Literal = T;
};

template <class T>
struct IsSlotList : std::false_type {};
template <class T>
struct IsSlotList<std::vector<WithExpression<T>>> : std::true_type {
  using Literal = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
  using Item = T;
};

template <class D, class S>
error::Result<D> compile_value(S&& s, const Params& params);

// Each value of a one-or-many result compiled and appended to `out`.
template <class Item, class T>
error::Result<base::Unit> append_compiled(OneOrMany<T> values, std::vector<Item>& out,
                                          const Params& params) {
  auto append = [&](T&& v) -> error::Result<base::Unit> {
    QUORUM_TRY(Item item, compile_value<Item>(std::move(v), params));
    out.push_back(std::move(item));
    return base::Unit{};
  };
  if (values.is_one()) return append(std::move(values.one()));
  for (T& v : values.many()) QUORUM_CHECK(append(std::move(v)));
  return base::Unit{};
}

template <class D, class S>
error::Result<D> compile_value(S&& s, const Params& params) {
  if constexpr (IsSlot<S>::value) {
    using T = typename IsSlot<S>::Literal;
    QUORUM_TRY(T value, compile_one<T>(std::move(s), params));
    return compile_value<D>(std::move(value), params);
  } else if constexpr (IsSlotList<S>::value && IsVector<D>::value) {
    using T = typename IsSlotList<S>::Literal;
    D out;
    out.reserve(s.size());
    for (auto& slot : s) {
      QUORUM_TRY(OneOrMany<T> values, compile_one_or_many<T>(std::move(slot), params));
      QUORUM_CHECK(append_compiled(std::move(values), out, params));
    }
    return out;
  } else if constexpr (std::is_same_v<S, D>) {
    return std::move(s);
  } else if constexpr (record::IsOptional<S>::value) {
    if (!s) return D();
    QUORUM_TRY(auto value, compile_value<typename D::value_type>(std::move(*s), params));
    return D(std::move(value));
  } else if constexpr (requires { std::move(s).compile(params); }) {
    return std::move(s).compile(params);
  } else {
    return compile_record<D>(std::move(s), params);
  }
}

// Field I of the expression record compiled into the plain record's field I.
template <size_t I, class P, class E>
error::Result<base::Unit> compile_field(E& e, P& p, const Params& params) {
  using EF = std::remove_cvref_t<decltype(std::get<I>(E::fields))>;
  using PF = std::remove_cvref_t<decltype(std::get<I>(P::fields))>;
  constexpr record::SlotCompile how = record::slot_compile(std::get<I>(E::fields).flags);
  auto& src = e.*(record::MemberPtr<EF>::value);
  auto& dst = p.*(record::MemberPtr<PF>::value);
  using D = std::remove_cvref_t<decltype(dst)>;
  using S = std::remove_cvref_t<decltype(src)>;
  if constexpr (how == record::SlotCompile::kPassThrough) {
    static_assert(std::is_same_v<S, D>, "a field passed through has one type in both records");
    dst = std::move(src);
    return base::Unit{};
  } else if constexpr (how == record::SlotCompile::kOneOrMany) {
    static_assert(IsSlot<S>::value && IsVector<D>::value,
                  "one-or-many compiles a slot into a list");
    using T = typename IsSlot<S>::Literal;
    QUORUM_TRY(OneOrMany<T> values, compile_one_or_many<T>(std::move(src), params));
    dst.clear();
    return append_compiled(std::move(values), dst, params);
  } else {
    QUORUM_TRY(dst, compile_value<D>(std::move(src), params));
    return base::Unit{};
  }
}

template <class P, class E, class V, size_t I = 0>
error::Result<P> compile_variant(V&& v, const Params& params) {
  using PV = decltype(P::value);
  if constexpr (I < std::variant_size_v<V>) {
    if (v.index() != I) return compile_variant<P, E, V, I + 1>(std::move(v), params);
    QUORUM_TRY(auto alt, (compile_value<std::variant_alternative_t<I, PV>>(
                             std::get<I>(std::move(v)), params)));
    return P{PV(std::in_place_index<I>, std::move(alt))};
  } else {
    QUORUM_FAULT("compile_variant: index out of range");
  }
}

}  // namespace compile_detail

// Compiles an expression record or union `e` (consumed) into the plain P.
template <class P, class E>
error::Result<P> compile_record(E&& e, const Params& params) {
  using EV = std::remove_cvref_t<E>;
  if constexpr (record::Union<EV>) {
    static_assert(std::variant_size_v<decltype(EV::value)> ==
                  std::variant_size_v<decltype(P::value)>);
    return compile_detail::compile_variant<P, EV>(std::move(e.value), params);
  } else {
    static_assert(record::detail::field_count<EV>() == record::detail::field_count<P>(),
                  "an expression record and its plain record have the same fields");
    P out{};
    std::optional<error::ExpressionError> failed;
    record::detail::for_each(EV::fields, [&](auto index, const auto&) {
      if (failed) return;
      auto st = compile_detail::compile_field<decltype(index)::value>(e, out, params);
      if (!st.ok()) failed = std::move(st).error();
    });
    if (failed) return base::err(std::move(*failed));
    return out;
  }
}

}  // namespace functions::expression::expression

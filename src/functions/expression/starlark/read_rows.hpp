// The scanner of Starlark row tables (rows.hpp says how a record declares
// its rows) and the row and table constructors that the *_starlark.cpp files
// use; only those files include it.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "lib/record/record.hpp"
#include "lib/starlark/value.hpp"
#include "src/functions/expression/starlark/eval.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace functions::expression::starlark {

namespace rows_detail {

template <auto Member, auto Convert>
error::Result<base::Unit> convert_member(
    ::starlark::Value v, typename record::MemberTraits<decltype(Member)>::Class& out, bool& held) {
  using M = typename record::MemberTraits<decltype(Member)>::Type;
  auto r = [&] {
    if constexpr (std::is_same_v<decltype(Convert), std::nullptr_t>) {
      return from_starlark<M>(v);
    } else {
      return Convert(v);
    }
  }();
  if (!r.ok()) return base::err(std::move(r).error());
  auto& member = out.*Member;
  member = std::move(r).value();
  if constexpr (record::IsOptional<M>::value) {
    held = member.has_value();
  } else {
    held = true;
  }
  return base::Unit{};
}

inline constexpr size_t kMaxRows = 64;

}  // namespace rows_detail

// A row for `Member`, converted by FromStarlark of its type or by `Convert`.
template <auto Member, auto Convert = nullptr>
constexpr Row<typename record::MemberTraits<decltype(Member)>::Class> row(
    std::string_view key, Missing missing = Missing::kDefault, None none = None::kConvert) {
  return {key, &rows_detail::convert_member<Member, Convert>, missing, none};
}

// Reads a T from a Starlark dict by T::starlark_rows.
template <class T>
error::Result<T> read_rows(const ::starlark::Value& v) {
  const Rows<T>& table = T::starlark_rows;
  auto fail = [&](std::string_view what) -> error::Result<T> {
    return base::err(error::ExpressionError::starlark_conversion(std::string(table.name) + ": " +
                                                                 std::string(what)));
  };
  if (!v.is_dict()) return fail("expected dict");
  const size_t n = table.rows.size();
  if (n > rows_detail::kMaxRows) QUORUM_FAULT("read_rows: too many rows");
  T out{};
  std::bitset<rows_detail::kMaxRows> seen;
  std::bitset<rows_detail::kMaxRows> held;
  const bool early_end = table.early_end == EarlyEnd::kOnceAllHeld;
  const ::starlark::DictObj* d = v.as_dict();
  for (uint32_t i = 0; i < d->used && !(early_end && held.count() == n); ++i) {
    const ::starlark::DictEntry& e = d->entries[i];
    if (e.key.is_unbound()) continue;
    if (!e.key.is_string()) return fail("expected string key");
    const std::string_view key = e.key.str();
    for (size_t k = 0; k < n; ++k) {
      const Row<T>& r = table.rows[k];
      if (r.key != key) continue;
      seen[k] = true;
      if (r.none == None::kAbsent && e.value.is_none()) break;
      bool now_held = false;
      auto st = r.convert(e.value, out, now_held);
      if (!st.ok()) return base::err(std::move(st).error());
      held[k] = now_held;
      break;
    }
  }
  for (size_t k = 0; k < n; ++k) {
    const Row<T>& r = table.rows[k];
    if (!seen[k] && r.missing == Missing::kFails) return fail("missing " + std::string(r.key));
  }
  return out;
}

// The table of T: its name in texts, its rows and its early end.
template <class T>
constexpr Rows<T> rows(std::string_view name, std::span<const Row<T>> table,
                       EarlyEnd early_end = EarlyEnd::kNever) {
  return {name, table, early_end, &read_rows<T>};
}

}  // namespace functions::expression::starlark

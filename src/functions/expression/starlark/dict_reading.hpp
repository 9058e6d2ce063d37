// Helpers for converting Starlark dicts into records: the record
// conversions of content, tool calls and messages read their fields from a
// dict's entries with these, and fail with StarlarkConversion texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lib/starlark/value.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/starlark/eval.hpp"

namespace functions::expression::starlark::dict_reading {

template <class T>
error::Result<T> fail(std::string text) {
  return base::err(error::ExpressionError::starlark_conversion(std::move(text)));
}

// The value of the first entry whose key is the string `key`; keys that are
// not strings are passed over.
inline std::optional<::starlark::Value> lookup(const ::starlark::DictObj* d, std::string_view key) {
  for (uint32_t i = 0; i < d->used; ++i) {
    const ::starlark::DictEntry& e = d->entries[i];
    if (e.key.is_unbound() || !e.key.is_string()) continue;
    if (e.key.str() == key) return e.value;
  }
  return std::nullopt;
}

// Visits a dict's entries in order until `done()` holds: `field(key, value)`
// converts the entries it knows (an error stops the visit); a key that is not
// a string fails with "<record>: expected string key".
template <class Field, class Done>
error::Result<base::Unit> scan(const ::starlark::DictObj* d, std::string_view record, Field&& field,
                               Done&& done) {
  for (uint32_t i = 0; i < d->used && !done(); ++i) {
    const ::starlark::DictEntry& e = d->entries[i];
    if (e.key.is_unbound()) continue;
    if (!e.key.is_string()) return fail<base::Unit>(std::string(record) + ": expected string key");
    auto st = field(e.key.str(), e.value);
    if (!st.ok()) return st;
  }
  return base::Unit{};
}

// Converts into `out`, keeping the error.
template <class T>
error::Result<base::Unit> into(::starlark::Value v, T& out) {
  auto r = from_starlark<T>(v);
  if (!r.ok()) return base::err(std::move(r).error());
  out = std::move(r).value();
  return base::Unit{};
}

// Converts into a literal slot of T held in `out`.
template <class T>
error::Result<base::Unit> into_slot(::starlark::Value v, expression::WithExpression<T>& out) {
  auto r = from_starlark<T>(v);
  if (!r.ok()) return base::err(std::move(r).error());
  out = expression::WithExpression<T>::literal(std::move(r).value());
  return base::Unit{};
}

}  // namespace functions::expression::starlark::dict_reading

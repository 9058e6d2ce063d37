// Conversions of Starlark results into the basic types: text, bool, the
// unsigned count, free JSON values, optional values, lists, literal slots
// and task outputs. Every failure is ExpressionError::StarlarkConversion
// with the conversion's own text, passed out of nested conversions unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json/value.hpp"
#include "lib/starlark/value.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/params.hpp"
#include "src/functions/expression/starlark/eval.hpp"

namespace functions::expression::starlark {

template <>
struct FromStarlark<std::string> {
  static error::Result<std::string> convert(::starlark::Value v);
};
template <>
struct FromStarlark<bool> {
  static error::Result<bool> convert(::starlark::Value v);
};
template <>
struct FromStarlark<uint64_t> {
  static error::Result<uint64_t> convert(::starlark::Value v);
};
template <>
struct FromStarlark<json::Value> {
  static error::Result<json::Value> convert(::starlark::Value v);
};
template <>
struct FromStarlark<params::TaskOutputOwned> {
  static error::Result<params::TaskOutputOwned> convert(::starlark::Value v);
};

// None is absent, without asking T.
template <class T>
struct FromStarlark<std::optional<T>> {
  static error::Result<std::optional<T>> convert(::starlark::Value v) {
    if (v.is_none()) return std::optional<T>();
    auto r = from_starlark<T>(v);
    if (!r.ok()) return base::err(std::move(r).error());
    return std::optional<T>(std::move(r).value());
  }
};

// A Starlark list only (never a tuple), items in order; the first failing
// item's error is returned.
template <class T>
struct FromStarlark<std::vector<T>> {
  static error::Result<std::vector<T>> convert(::starlark::Value v) {
    const ::starlark::Value* items = nullptr;
    uint32_t size = 0;
    if (!list_items(v, items, size)) {
      return base::err(error::ExpressionError::starlark_conversion("expected list"));
    }
    std::vector<T> out;
    out.reserve(size);
    for (uint32_t i = 0; i < size; ++i) {
      auto r = from_starlark<T>(items[i]);
      if (!r.ok()) return base::err(std::move(r).error());
      out.push_back(std::move(r).value());
    }
    return out;
  }
};

// A value computed by a program is always a literal.
template <class T>
struct FromStarlark<expression::WithExpression<T>> {
  static error::Result<expression::WithExpression<T>> convert(::starlark::Value v) {
    auto r = from_starlark<T>(v);
    if (!r.ok()) return base::err(std::move(r).error());
    return expression::WithExpression<T>::literal(std::move(r).value());
  }
};

}  // namespace functions::expression::starlark

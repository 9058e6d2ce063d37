// Helpers for the Starlark conversions that look keys up one at a time (a
// content part's "type" and body, a message's "role") rather than scanning a
// row table (rows.hpp); failures are StarlarkConversion texts.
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

}  // namespace functions::expression::starlark::dict_reading

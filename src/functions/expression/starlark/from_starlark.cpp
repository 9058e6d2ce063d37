/*
 * Turns Starlark values into text, bools, counts, JSON and task outputs, the first four by lifting
 * the library conversions' string errors into StarlarkConversion. A task output is tried as a list
 * or list of lists of numbers, then as one number. Anything left over, and None, becomes the error
 * form holding a JSON value, so the JSON conversion is the only way a task-output conversion
 * fails.
 */
#include "src/functions/expression/starlark/from_starlark.hpp"

#include <cmath>

#include "lib/starlark/bigint.hpp"
#include "lib/starlark/convert.hpp"
#include "src/functions/expression/starlark/eval.hpp"

namespace functions::expression::starlark {
namespace {

using error::ExpressionError;

template <class T>
error::Result<T> lift(base::Result<T, std::string> r) {
  if (!r.ok()) return base::err(ExpressionError::starlark_conversion(std::move(r).error()));
  return std::move(r).value();
}

// A Starlark number as a decimal: an int within 64 bits exactly, any other
// int or float through its 64-bit float; nullopt when it has none.
std::optional<decimal::Decimal> decimal_of(::starlark::Value v) {
  // Small ints are exact; big ints and floats pass through a 64-bit float and may lose digits.
  if (v.is_small_int()) return decimal::Decimal::from_i64(v.as_small_int());
  double d = 0;
  if (v.is_big_int()) {
    d = ::starlark::int_to_double(v);
  } else if (v.is_float()) {
    d = v.as_float();
  } else {
    return std::nullopt;
  }
  auto r = decimal::Decimal::from_f64(d);
  // A float that from_f64 rejects gives no decimal, so the caller falls back to another form.
  if (!r.ok()) return std::nullopt;
  return r.value();
}

// The list or list-of-lists form of a task output, when every item fits one.
std::optional<params::TaskOutputOwned> task_output_lists(const ::starlark::Value* items,
                                                         uint32_t size) {
  // An empty list reads as an empty vector, never as a list of lists.
  if (size == 0) return params::TaskOutputOwned{decimal_readers::DecimalVec{}};
  // The first item picks the shape, with bools kept out; one later non-number, as in [1,"a"],
  // drops the list form entirely.
  if (items[0].is_number() && !items[0].is_bool()) {
    decimal_readers::DecimalVec out;
    out.reserve(size);
    for (uint32_t i = 0; i < size; ++i) {
      auto d = items[i].is_number() ? decimal_of(items[i]) : std::nullopt;
      if (!d) return std::nullopt;
      out.push_back(*d);
    }
    return params::TaskOutputOwned{std::move(out)};
  }
  decimal_readers::DecimalVecVec out;
  out.reserve(size);
  for (uint32_t i = 0; i < size; ++i) {
    const ::starlark::Value* inner = nullptr;
    uint32_t inner_size = 0;
    // Each item must be a list, never a tuple: [[1,2],[3]] gives rows {1,2} and {3}.
    if (!list_items(items[i], inner, inner_size)) return std::nullopt;
    decimal_readers::DecimalVec row;
    row.reserve(inner_size);
    for (uint32_t k = 0; k < inner_size; ++k) {
      auto d = inner[k].is_number() ? decimal_of(inner[k]) : std::nullopt;
      if (!d) return std::nullopt;
      row.push_back(*d);
    }
    out.push_back(std::move(row));
  }
  return params::TaskOutputOwned{std::move(out)};
}

}  // namespace

error::Result<std::string> FromStarlark<std::string>::convert(::starlark::Value v) {
  return lift(::starlark::string_from_starlark(v));
}

error::Result<bool> FromStarlark<bool>::convert(::starlark::Value v) {
  return lift(::starlark::bool_from_starlark(v));
}

error::Result<uint64_t> FromStarlark<uint64_t>::convert(::starlark::Value v) {
  return lift(::starlark::u64_from_starlark(v));
}

error::Result<json::Value> FromStarlark<json::Value>::convert(::starlark::Value v) {
  return lift(::starlark::json_from_starlark(v));
}

error::Result<params::TaskOutputOwned> FromStarlark<params::TaskOutputOwned>::convert(
    ::starlark::Value v) {
  // None becomes an error output holding a default JSON value, not an absent output.
  if (v.is_none()) return params::TaskOutputOwned{params::TaskOutputError{json::Value()}};
  const ::starlark::Value* items = nullptr;
  uint32_t size = 0;
  if (list_items(v, items, size)) {
    // A list with no list form falls through to the JSON error form below, as a string such as "x"
    // does.
    if (auto lists = task_output_lists(items, size)) return std::move(*lists);
  } else if (v.is_number()) {
    if (auto d = decimal_of(v)) return params::TaskOutputOwned{*d};
  }
  auto j = lift(::starlark::json_from_starlark(v));
  if (!j.ok()) return base::err(std::move(j).error());
  return params::TaskOutputOwned{params::TaskOutputError{std::move(j).value()}};
}

}  // namespace functions::expression::starlark

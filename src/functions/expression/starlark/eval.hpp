// Running "$starlark" expressions: with_eval_result<T>.
//
// A program runs in a fresh module whose globals are the eight context names
// (input, output, map, tasks_min, tasks_max, depth, name, spec; absent ones
// None), against the shared globals. Its value becomes OneOrMany<T> by the
// one-or-many rule: None is no value; a value T's conversion takes whole is
// one value; otherwise a list has its None items skipped and each other item
// converted (the first failure ends the call); anything else fails with the
// conversion's error for the whole value.
//
// A type T that Starlark results convert into specialises FromStarlark<T>
// with `static error::Result<T> convert(::starlark::Value v)`, failing only
// with ExpressionError::starlark_conversion. Conversions of the basic types
// are in from_starlark.hpp; records carry theirs beside their own code.
#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/starlark/eval.hpp"
#include "lib/starlark/value.hpp"
#include "src/functions/expression/error.hpp"
#include "src/functions/expression/expression.hpp"
#include "src/functions/expression/params.hpp"
#include "src/functions/expression/starlark/rows.hpp"

namespace functions::expression::starlark {

// A finished run: the evaluation owns the heap that `value` lives on.
struct Ran {
  std::unique_ptr<::starlark::Evaluation> evaluation;
  ::starlark::Value value;
};

// Parses and runs `program` with the context's globals. Fails with
// StarlarkParse or StarlarkEval carrying the interpreter's rendered error.
error::Result<Ran> run(std::string_view program, const params::Params& params);

// The items of a Starlark list (never a tuple); false for any other value.
bool list_items(::starlark::Value v, const ::starlark::Value*& items, uint32_t& size);

// A program's value may share one list, dict or string in many places (or
// hold itself), so a value that is small on the heap can stand for a tree
// far too large to copy out. Fails with StarlarkConversion when the tree that
// the conversions would build, counting 16 bytes per value and the bytes of
// every string, exceeds the heap's own limit, or when the value holds itself.
error::Result<base::Unit> check_result_size(::starlark::Value v);

// As below, with `convert(value)` (error::Result<T>) in place of
// from_starlark<T>, for a caller whose conversion needs more than the value.
template <class T, class Convert>
error::Result<expression::OneOrMany<T>> with_eval_result(std::string_view program,
                                                         const params::Params& params,
                                                         Convert&& convert) {
  using expression::OneOrMany;
  auto ran = run(program, params);
  if (!ran.ok()) return base::err(std::move(ran).error());
  const ::starlark::Value value = ran.value().value;
  if (value.is_none()) return OneOrMany<T>::many({});
  if (auto size = check_result_size(value); !size.ok()) return base::err(std::move(size).error());
  error::Result<T> whole = convert(value);
  if (whole.ok()) return OneOrMany<T>::one(std::move(whole).value());
  const ::starlark::Value* items = nullptr;
  uint32_t size = 0;
  if (!list_items(value, items, size)) return base::err(std::move(whole).error());
  std::vector<T> out;
  out.reserve(size);
  for (uint32_t i = 0; i < size; ++i) {
    if (items[i].is_none()) continue;
    error::Result<T> item = convert(items[i]);
    if (!item.ok()) return base::err(std::move(item).error());
    out.push_back(std::move(item).value());
  }
  if (out.size() == 1) return OneOrMany<T>::one(std::move(out[0]));
  return OneOrMany<T>::many(std::move(out));
}

template <class T>
error::Result<expression::OneOrMany<T>> with_eval_result(std::string_view program,
                                                         const params::Params& params) {
  return with_eval_result<T>(program, params,
                             [](::starlark::Value v) { return from_starlark<T>(v); });
}

}  // namespace functions::expression::starlark

#include "src/functions/expression/starlark/from_starlark.hpp"

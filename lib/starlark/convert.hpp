// Conversions between host values and Starlark values.
//
// To Starlark: JSON values, and the signed 64-bit ints of the context. These
// only fail when the heap budget is exhausted or the JSON nests deeper than
// kMaxValueDepth; they then return Value::error() with the error recorded in
// the evaluation's thread, and the evaluation fails.
// From Starlark: the JSON value, strings, bools, the unsigned count and
// lists, each with its fixed error texts ("expected string", "expected
// bool", "expected int", "expected non-negative int", "Integer value is too
// big to fit in i64: N", "expected list", "expected string key",
// "unsupported type: T"). Results own their data; nothing refers to the heap.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/result.hpp"
#include "lib/json/value.hpp"
#include "lib/starlark/eval.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

// null -> None, bool -> bool, string -> string, an integer that fits int64
// -> int, a larger unsigned integer -> the nearest float, a float -> float,
// array -> list, object -> dict in key order.
Value json_to_starlark(Evaluation& ev, const json::Value& v);

// A value may share one list, dict or string in many places (or hold
// itself), so a value that is small on the heap can stand for a tree far too
// large to copy out. Measures the tree that converting `v` builds, counting
// 16 bytes per value and the bytes of every string, with a shared value
// counted at every place it appears, against `limit` bytes. Values below the
// nesting limit count as one value (the conversions refuse them on their
// own).
// When within, `size` (if given) receives the measured size.
enum class Expansion { kWithin, kTooLarge, kHoldsItself };
Expansion expansion(Value v, uint64_t limit, uint64_t* size = nullptr);
// The error text of a value that does not expand within kMaxHeapBytes.
std::string too_large_to_convert_text();

// None -> null, bool, int within int64 -> integer, other ints and floats ->
// float when finite, string, list -> array, dict -> object (string keys in
// dict order); anything else "unsupported type: <type name>". A value that
// holds itself fails first with the nesting-limit text (the conversion would
// follow it to that limit); one that expands beyond kMaxHeapBytes with
// too_large_to_convert_text().
base::Result<json::Value, std::string> json_from_starlark(Value v);

base::Result<std::string, std::string> string_from_starlark(Value v);
base::Result<bool, std::string> bool_from_starlark(Value v);
base::Result<uint64_t, std::string> u64_from_starlark(Value v);

// The items of a Starlark list (never a tuple): "expected list" otherwise.
// The span lives as long as the evaluation, unless the list is mutated.
base::Result<std::span<const Value>, std::string> list_from_starlark(Value v);

// Optional T: None gives nullopt without calling `item`.
template <class T, class F>
base::Result<std::optional<T>, std::string> optional_from_starlark(Value v, F item) {
  if (v.is_none()) return std::optional<T>();
  auto r = item(v);
  if (!r.ok()) return base::err(std::move(r).error());
  return std::optional<T>(std::move(r).value());
}

// List of T: each item through `item`; the first failure is returned as is.
template <class T, class F>
base::Result<std::vector<T>, std::string> vector_from_starlark(Value v, F item) {
  auto items = list_from_starlark(v);
  if (!items.ok()) return base::err(std::move(items).error());
  std::vector<T> out;
  out.reserve(items.value().size());
  for (const Value& x : items.value()) {
    auto r = item(x);
    if (!r.ok()) return base::err(std::move(r).error());
    out.push_back(std::move(r).value());
  }
  return out;
}

// Evaluates `program` with the global "input" set from `input` (JSON
// conversion) and "output", "map", "tasks_min", "tasks_max", "depth",
// "name" and "spec" None, and converts the program's value back to JSON
// (None becomes null). Errors: "starlark parse error: ...", "starlark
// evaluation error: ...", "starlark conversion error: ...".
base::Result<json::Value, std::string> starlark_eval_json(std::string_view program,
                                                          const json::Value& input);

// As starlark_eval_json, for an input the caller has already built on the
// evaluation's heap (straight from its own objects, in one conversion).
// Requires: `input` lives on `ev`'s heap; `ev` was made from the program.
base::Result<json::Value, std::string> starlark_eval_json_with(Evaluation& ev, Value input);

}  // namespace starlark

// Starlark readers from a table: a record that a "$starlark" program may
// build as a dict states, one row per field, how each key is converted, and
// one scanner (read_rows.hpp) reads every such record.
//
// How to declare. The record declares its rows as a static member beside
// `random` (this header is light: it pulls in neither the interpreter nor
// GMP), and defines them in its own *_starlark.cpp file:
//
//   // image_url.hpp
//   struct ImageUrl {
//     std::string url;
//     std::optional<ImageUrlDetail> detail;
//     ...
//     static const functions::expression::starlark::Rows<ImageUrl> starlark_rows;
//   };
//
//   // rich_content_starlark.cpp
//   #include "src/functions/expression/starlark/read_rows.hpp"
//   namespace sl = functions::expression::starlark;
//   constexpr sl::Row<ImageUrl> kImageUrlRows[] = {
//       sl::row<&ImageUrl::url>("url", sl::Missing::kFails),
//       sl::row<&ImageUrl::detail>("detail"),
//   };
//   const sl::Rows<ImageUrl> ImageUrl::starlark_rows =
//       sl::rows<ImageUrl>("ImageUrl", kImageUrlRows, sl::EarlyEnd::kOnceAllHeld);
//
// Every file that includes the record's header then finds
// FromStarlark<ImageUrl> (from_starlark<ImageUrl>(v)); nothing else is
// written per record.
//
// A row is {key, member, conversion, when missing, when None}:
//  - conversion: FromStarlark of the member's type, or row<&T::m, &convert>
//    with `error::Result<M> convert(::starlark::Value)`;
//  - when missing: Missing::kDefault keeps the member's value-initialised
//    default; Missing::kFails fails with "<Name>: missing <key>" (missing
//    rows are checked in row order after the scan);
//  - when None: the conversion decides (an optional member is absent, a text
//    fails with "expected string"); None::kAbsent keeps the default without
//    asking it.
// The scan: a value that is not a dict fails with "<Name>: expected dict";
// entries are visited in the dict's order; a key that is not a string fails
// with "<Name>: expected string key"; a key naming a row is converted into its
// member (a failure is returned unchanged); other keys are passed over. With
// EarlyEnd::kOnceAllHeld the scan stops as soon as every row holds a value (an
// absent optional, or a None kept as default, holds none), so later entries
// are not visited.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "lib/base/result.hpp"
#include "src/functions/expression/error.hpp"

namespace starlark {
class Value;
}

namespace functions::expression::starlark {

// Specialised by each type that Starlark results convert into (eval.hpp):
// `static error::Result<T> convert(::starlark::Value v)`. Declared here so
// that record headers can declare their conversions without the interpreter.
template <class T, class = void>
struct FromStarlark;

// Converts `v` into T. Requires: FromStarlark<T> is declared where used.
template <class T>
error::Result<T> from_starlark(const ::starlark::Value& v) {
  return FromStarlark<T>::convert(v);
}

enum class Missing : uint8_t { kDefault, kFails };
enum class None : uint8_t { kConvert, kAbsent };
enum class EarlyEnd : uint8_t { kNever, kOnceAllHeld };

template <class T>
struct Row {
  std::string_view key;
  // Converts the value into the row's member of `out`; `held` tells whether
  // the member now holds a value.
  error::Result<base::Unit> (*convert)(::starlark::Value v, T& out, bool& held);
  Missing missing = Missing::kDefault;
  None none = None::kConvert;
};

// Made by rows<T>(...) (read_rows.hpp), which also instantiates the scanner
// for T in the defining file, so that the files converting a T only call it.
template <class T>
struct Rows {
  std::string_view name;  // the record's name in the conversion texts
  std::span<const Row<T>> rows;
  EarlyEnd early_end = EarlyEnd::kNever;
  error::Result<T> (*read)(const ::starlark::Value& v) = nullptr;
};

template <class T>
concept HasStarlarkRows = requires {
  T::starlark_rows.rows;
};

template <HasStarlarkRows T>
struct FromStarlark<T> {
  static error::Result<T> convert(const ::starlark::Value& v) { return T::starlark_rows.read(v); }
};

}  // namespace functions::expression::starlark

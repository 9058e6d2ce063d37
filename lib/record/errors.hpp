// The standard reading texts, made in one place so every reader words them alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/base/result.hpp"

namespace record {

// A failure to read or write a record; its text reaches Python unchanged.
struct Error {
  std::string message;
};
template <class T>
using Result = base::Result<T, Error>;
using Status = Result<base::Unit>;
inline Status ok() { return base::Unit{}; }
inline base::Err<Error> fail(std::string message) { return base::err(Error{std::move(message)}); }

namespace text {
// "missing field `x`"
std::string missing_field(std::string_view name);
// "duplicate field `x`"
std::string duplicate_field(std::string_view name);
// "unknown variant `x`, expected `a`" / "..., expected one of `a`, `b`"
std::string unknown_variant(std::string_view got, std::span<const std::string_view> names);
// "unknown field `x`, ..." is never produced: unknown keys are ignored.
// "invalid type: <unexpected>, expected <expected>"
std::string invalid_type(std::string_view unexpected, std::string_view expected);
// "invalid value: <unexpected>, expected <expected>"
std::string invalid_value(std::string_view unexpected, std::string_view expected);
// "invalid length N, expected <expected>"
std::string invalid_length(size_t length, std::string_view expected);
// "data did not match any variant of untagged enum T"
std::string no_untagged_match(std::string_view type_name);
// Unexpected-value descriptions, as in serde-style texts: "integer `5`",
// "floating point `1.5`", "string \"x\"", "boolean `true`", "null", "sequence", "map".
std::string unexpected_i64(int64_t v);
std::string unexpected_u64(uint64_t v);
// "integer `N` as i128" / "integer `N` as u128", for integers beyond 64 bits.
std::string unexpected_i128(__int128 v);
std::string unexpected_u128(unsigned __int128 v);
std::string unexpected_f64(double v);
std::string unexpected_str(std::string_view s);
std::string unexpected_bool(bool b);
// "struct X with N elements" (" element" for one)
std::string struct_with_elements(std::string_view expecting, size_t n);
// "N elements in sequence" (" element in sequence" for one)
std::string elements_in_sequence(size_t n);
}  // namespace text

}  // namespace record

// Content identifiers: the 22-character names of canonicalised values.
//
// An identifier is the XXH3 128-bit digest (seed 0) of some bytes, read as
// the unsigned number high * 2^64 + low, written in base 62 with the digits
// 0-9, A-Z, a-z (in that order of value), most significant first, and padded
// on the left with '0' to exactly 22 characters (2^128 < 62^22, so nothing is
// ever cut).
//
// Records are identified by the bytes of their compact JSON form (record::
// write_json); the caller canonicalises them first. A swarm hashes bytes of
// its own and uses of_bytes directly. Shared by the identifiers of prompts,
// content, agents and swarms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/base/function_ref.hpp"
#include "lib/record/record.hpp"

namespace content_id {

inline constexpr size_t kWidth = 22;

// The XXH3 128-bit digest of `bytes` with seed 0.
struct Digest {
  uint64_t high;
  uint64_t low;
};
Digest digest(std::string_view bytes);

// The base-62 text of high * 2^64 + low, left-padded with '0' to 22 characters.
std::string base62(Digest n);

// The identifier of `bytes`: base62(digest(bytes)).
std::string of_bytes(std::string_view bytes);

// The identifier of the text `write` appends to the string it is given: a
// buffer of the thread's, reused from one identifier to the next.
std::string of_written(base::FunctionRef<void(std::string& out)> write);

// The identifier of a record's compact JSON form.
template <class T>
std::string of_json(const T& value) {
  return of_written([&](std::string& out) { record::write_json(value, out); });
}

}  // namespace content_id

// KeyCache: the str objects of short dict keys and texts, made once and
// handed out again.
//
// Writing a record makes the same few keys ("index", "token", ...) for every
// dict it builds, and many of the same short texts (roles, names, tokens).
// Decoding each afresh, and hashing each key again on insertion, is a large
// share of writing; a cached str keeps its hash. Keys and texts have tables
// of their own, so that data does not evict the keys. Nothing is interned:
// the interpreter's tables never hold what the caches keep.
//
// Each cache is direct-mapped and fixed in size: a text evicts whatever
// shared its slot, so hostile sets of texts cost at most one decode each, as
// without the cache, and never more memory than the table. Only keys of at
// most kMaxKeyBytes bytes are cached, and texts of at most kMaxLongTextBytes
// (the longer ones in a smaller table of their own).
//
// Invariant: every occupied slot holds a new reference to an exact str
// whose UTF-8 bytes are the slot's text. The objects are immutable and
// are this module's own, never a caller's.
//
// Requires: the interpreter lock is held.
#pragma once

#include <cstddef>
#include <string_view>

#include "python_module/python.hpp"

namespace pymod {

inline constexpr size_t kMaxKeyBytes = 32;
inline constexpr size_t kMaxLongTextBytes = 256;

// A new reference to the str of `key` (valid UTF-8), or nullptr with an
// exception set.
PyObject* cached_key(std::string_view key);
// The same for a text that is a value rather than a key.
PyObject* cached_text(std::string_view text);

}  // namespace pymod

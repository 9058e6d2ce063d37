// Copying a value onto another evaluation's heap.
//
// A host that hands the same value to many evaluations converts it once
// onto a heap of its own and gives each evaluation a copy: the copy's lists
// and dicts are new (a program may change them without the others seeing
// it), while strings, numbers and other immutable values are shared with the
// original. The original's heap must outlive every evaluation that uses the
// copy.
#pragma once

#include "lib/starlark/thread.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

// Copies the lists and dicts of `v` (at any depth, tuples' items included)
// onto `t`'s heap; Value::error() with `t` failed when the heap's budget is
// exhausted. Requires: `v` holds no cycle.
Value copy_mutable(Thread& t, Value v);

}  // namespace starlark

// Sharing one value among many evaluations.
//
// A host that hands the same value to many evaluations converts it once
// onto a heap of its own. It may freeze it and give every evaluation the
// value itself: a program that tries to change a frozen list or dict fails,
// and its thread records that it did (Thread::mutated_frozen), so that the
// host can run the program again on a copy. Or it gives each evaluation a
// copy: the copy's lists and dicts are new (a program may change them
// without the others seeing it), while strings, numbers and other immutable
// values are shared with the original. Either way the original's heap must
// outlive every evaluation that uses it.
#pragma once

#include "lib/starlark/thread.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

// Copies the lists and dicts of `v` (at any depth, tuples' items included)
// onto `t`'s heap; Value::error() with `t` failed when the heap's budget is
// exhausted. Requires: `v` holds no cycle.
Value copy_mutable(Thread& t, Value v);

// Marks the lists and dicts of `v` frozen (at any depth, tuples' items
// included). Requires: `v` holds no cycle.
void freeze(Value v);

}  // namespace starlark

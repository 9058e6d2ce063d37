// The operators of the language on values: arithmetic, bitwise, comparison,
// membership, concatenation and repetition, string interpolation, indexing
// and slicing. Each returns the result or Value::error() with the error
// recorded in the thread.
#pragma once

#include "lib/starlark/ast.hpp"
#include "lib/starlark/thread.hpp"
#include "lib/starlark/value.hpp"

namespace starlark {

// Every binary operator except `and` and `or`. `in_place` is set for `+=`
// and `|=`: `+=` on a list extends the list itself with any iterable, as
// list.extend does, and `|=` on a dict updates the dict.
Value binary_op(Thread& t, BinOp op, Value x, Value y, bool in_place = false);
Value unary_op(Thread& t, UnOp op, Value x);

// `format % args`.
Value interpolate(Thread& t, Value format, Value args);

// The int or float of a number, or the conversion error for an int beyond
// the float range. Requires: v.is_number().
bool to_double(Thread& t, Value v, double& out);

Value index_value(Thread& t, Value x, Value index);
Value slice_value(Thread& t, Value x, Value lo, Value hi, Value step);
// x[index] = v. False with the error recorded.
bool set_index(Thread& t, Value x, Value index, Value v);

// Appends the items of an iterable to a mutable list. False (error
// recorded) for a frozen or iterated list, a value that is not iterable, or
// past the heap budget.
bool list_extend(Thread& t, ListObj* l, Value iterable);

// A sequence index for x[i]: negative counts from the end; false (error
// recorded) when out of [0, len).
bool sequence_index(Thread& t, Value index, int64_t len, int64_t& out);
// Clamped [start, end) of list.index, str.find and the like (None = default).
bool clamp_range(Thread& t, Value start, Value end, int64_t len, int64_t& from, int64_t& to);

}  // namespace starlark

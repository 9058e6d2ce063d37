// Reading a function's input from Python without the untagged union's
// attempts, for the common case of a plain tree.
//
// The input of a compilation is usually JSON-like: dicts with str keys,
// lists, strs, ints, floats and bools. Read through the generic path, every
// node of such a tree is surveyed, then read by trying the seven kinds of
// InputValue in order. For these types the outcome is known from the type
// alone (a dict without a "type" key is an object, a list an array, a str a
// string, an int within 64 signed bits an integer, a float a number, a bool
// a boolean), so read_input builds the value in one walk.
//
// Anything else anywhere in the tree (None, tuples, subclasses, other
// mappings or sequences, a dict with a "type" key that might be a content
// part, an int beyond 64 signed bits, a str that cannot be encoded, nesting
// past half the read depth, a tree past an eighth of the read's bounds) makes read_input
// read the whole value again through the generic path, which gives the
// result or the error it always gives. The walk runs no user code: it only
// looks at exact built-in types and never calls into their objects.
//
// Requires: the interpreter lock is held.
#pragma once

#include <optional>

#include "lib/record/errors.hpp"
#include "python_module/python.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/plain_size.hpp"

namespace pymod {

// `obj` read as an InputValue, exactly as from_py<InputValue> reads it.
// When the one walk built it, `plain` (if given) is set to the size it
// counted on the way; otherwise it is left empty.
record::Result<functions::expression::input_value::InputValue> read_input(
    PyObject* obj, std::optional<functions::expression::input_value::PlainSize>* plain = nullptr);

}  // namespace pymod

// Reading an InputValue from Python in one walk.
//
// InputValue is an untagged union of seven kinds, and its generic reader
// (record::Traits<InputValue>::read over a PySource) surveys each value and
// tries the kinds in order on it. For most nodes of a JSON-like tree the
// kind follows from the object's exact type alone, so this walk settles
// those nodes as it meets them and builds the value directly:
//  - an exact str is a string, an exact int within 64 signed bits an
//    integer, one within 64 unsigned bits a number, a float a number, a
//    bool a boolean, None no value at all;
//  - an exact list or tuple is an array, unless it could be a content part
//    in its sequence form (two items, the first a tag's text or number);
//  - an exact dict whose keys are exact strs is an object, unless one of
//    them is "type" with a tag's text or anything else that could be one.
// Every other node (a possible content part, a subclass, another mapping
// or sequence, bytes, an int beyond 64 bits, a dict with a key that is no
// exact str) is read where it stands by the generic reader, with the read's
// depth and budget. A dict's keys are settled before any of its values but
// exact scalars is read: when such a key hands the dict over, only those
// scalars, read without user code, are read again; no container is read
// twice and no user code runs twice.
//
// Outcome: exactly the generic reader's, whatever the tree holds. A value
// is taken whole before its kinds decide: a node that matches no kind makes
// the whole value match none, yet the rest of the tree is still taken (and
// fails with its own text where it cannot be), as the generic reader's
// capture would take it. Charges to the budget follow the generic reader's
// survey: one value per item and entry, the bytes of every text and key.
//
// Requires: the interpreter lock is held. The walk runs no user code except
// within the nodes it hands to the generic reader, and holds borrowed
// references only between such hand-overs.
#pragma once

#include <optional>

#include "lib/record/errors.hpp"
#include "python_module/python.hpp"
#include "src/functions/expression/input_value.hpp"
#include "src/functions/expression/plain_size.hpp"

namespace pymod {

// `obj` read as an InputValue. `plain`, when given, receives the size the
// walk counted if the value is plain (plain_size.hpp): no node was left to
// the generic reader and no object has a "type" key.
record::Result<functions::expression::input_value::InputValue> read_input_value(
    PyObject* obj, std::optional<functions::expression::input_value::PlainSize>* plain = nullptr);

}  // namespace pymod

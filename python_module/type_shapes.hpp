// TypeShapes: how the objects of a type read, remembered for one call.
//
// Telling how an object that is not of an exact built-in type reads (a
// dataclass, another mapping, a set, another sequence) asks the interpreter
// for a class attribute that is mostly absent, which raises and clears an
// AttributeError, and runs an isinstance() check against
// collections.abc.Mapping: a few microseconds an object. A value holding
// such an object a million times over would take seconds to reach the read
// bound. So a call remembers the answer for a type the first time it works
// it out, and the other objects of that type read at the cost of a lookup.
//
// Invariants:
//  1. Only answers that depend on the type alone are remembered (the reader
//     decides which; see shape_of in py_source.cpp): a class changed while
//     the call runs is seen as it was first met.
//  2. Each remembered type is held strongly, so its address cannot be
//     reused by another type while it is remembered; all are let go when
//     the outermost call into the module ends (CallDepth), and nothing is
//     remembered outside a call.
//  3. At most kSlots types are remembered: the types a call meets beyond
//     them, or whose slot is taken, are worked out each time.
//
// Requires: the interpreter lock is held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "python_module/python.hpp"

namespace pymod::type_shapes {

inline constexpr size_t kSlots = 256;

// The answer remembered for `type` in this call, if any.
std::optional<uint8_t> find(PyTypeObject* type);

// Whether remember() could keep an answer for `type` (so that the caller
// need not check that the answer depends on the type alone when it cannot).
bool has_room(PyTypeObject* type);

// Remembers `shape` for `type` until the outermost call ends; does nothing
// outside a call or when there is no room.
void remember(PyTypeObject* type, uint8_t shape);

// Lets every remembered type go. Called by the outermost CallDepth on exit.
void forget_all();

}  // namespace pymod::type_shapes

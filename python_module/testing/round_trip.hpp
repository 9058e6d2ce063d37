// The generic round trip of every record type: a record drawn at random from
// a seed is written to Python objects and to compact JSON, and read back
// from both (the Python source and buffered content); each reading must give
// the record again. New record types join by one row in round_trip.cpp.
#pragma once

#include "python_module/function_table.hpp"

namespace pymod::testing {

// record_types() -> list[str]: the names of the record types in the table.
PyObject* record_types(const Slots& slots);

// record_round_trip(type, seed) -> str: the compact JSON of the record drawn
// from seed_to_bytes(seed); ValueError naming the path that changed it.
PyObject* record_round_trip(const Slots& slots);

}  // namespace pymod::testing

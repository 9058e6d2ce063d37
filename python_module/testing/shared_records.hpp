// Test-only entry points for the seeded byte source, the decimal conversions
// and the shared records (response error, stored-definition locator,
// weights), so that pytest can check them through the Python source.
#pragma once

#include "python_module/function_table.hpp"

namespace pymod::testing {

// seed_to_bytes(seed) -> bytes: the 4096 seeded bytes; None draws a seed.
PyObject* seed_to_bytes(const Slots& slots);
// decimal_from_f64(x) -> str: the plain text of the float's decimal.
PyObject* decimal_from_f64(const Slots& slots);
// decimal_to_f64(x) -> float: x read as one decimal, converted back.
PyObject* decimal_to_f64(const Slots& slots);
// decimal_from_f32_bits(bits) -> str: the 32-bit conversion; refusals give "0".
PyObject* decimal_from_f32_bits(const Slots& slots);
// read_decimal_vec_vec(value) -> list: read by VecVecDecimalVisitor, written back.
PyObject* read_decimal_vec_vec(const Slots& slots);
// read_response_error(value) -> dict: read and written back.
PyObject* read_response_error(const Slots& slots);
// remote_path_key(value) -> (dict, str): the locator written back, and its key.
PyObject* remote_path_key(const Slots& slots);
// weights_and_invert(value) -> (list, [(str, bool)]): the weights written
// back, and their (weight as decimal text, invert) pairs.
PyObject* weights_and_invert(const Slots& slots);

}  // namespace pymod::testing

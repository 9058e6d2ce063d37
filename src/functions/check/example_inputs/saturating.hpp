// Saturating unsigned 64-bit arithmetic for example counts and sizes: a
// result whose true value exceeds 2^64 - 1 is 2^64 - 1.
#pragma once

#include <cstdint>

namespace functions::check::example_inputs {

inline uint64_t saturating_add(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? UINT64_MAX : r;
}

inline uint64_t saturating_mul(uint64_t a, uint64_t b) {
  uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

}  // namespace functions::check::example_inputs

// The check generator: the ChaCha12 generator of one check call, seeded from
// the check's seed through the PCG32 seed expansion, or from the operating
// system without one.
#pragma once

#include <cstdint>
#include <optional>

#include "lib/rand/chacha.hpp"

namespace functions::check {

inline rng::ChaCha12Rng check_generator(std::optional<uint64_t> seed) {
  return seed ? rng::ChaCha12Rng::seed_from_u64(*seed) : rng::ChaCha12Rng::from_os();
}

}  // namespace functions::check

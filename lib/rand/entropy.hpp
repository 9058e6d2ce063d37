// The operating system's random source.
#pragma once

#include <cstdint>
#include <span>

namespace rng {

// Fills `out` from the kernel's random source (getrandom). A failure of the
// source is a program fault: nothing sensible can continue without it.
void os_random_bytes(std::span<uint8_t> out);

}  // namespace rng

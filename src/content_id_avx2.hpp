// The AVX2 build of the XXH3 128-bit digest (content_id_avx2.cpp). Plain
// types only, so that the AVX2 file includes no other header of ours.
// Requires: the running processor and operating system support AVX2.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace content_id {

// The XXH3 128-bit digest of `size` bytes at `data` with seed 0, as its two
// 64-bit halves.
void xxh3_128_avx2(const void* data, size_t size, uint64_t* high, uint64_t* low);

}  // namespace content_id

// The XXH3 128-bit digest built for AVX2: this file alone is compiled with
// -mavx2 (src/CMakeLists.txt), and content_id.cpp calls it only on machines
// whose processor and operating system support AVX2.
//
// It includes nothing but xxHash (whose functions XXH_INLINE_ALL makes
// static), so no inline function shared with other files is ever emitted
// here with AVX2 instructions for the linker to pick.
#include "src/content_id_avx2.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace content_id {

void xxh3_128_avx2(const void* data, size_t size, uint64_t* high, uint64_t* low) {
  const XXH128_hash_t h = XXH3_128bits_withSeed(data, size, 0);
  *high = h.high64;
  *low = h.low64;
}

}  // namespace content_id

// Reading eight bytes at any address, for hashing and comparing texts a
// word at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace base {

inline uint64_t load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

}  // namespace base

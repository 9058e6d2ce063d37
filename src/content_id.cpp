#include "src/content_id.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace content_id {
namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

Digest digest(std::string_view bytes) {
  const XXH128_hash_t h = XXH3_128bits_withSeed(bytes.data(), bytes.size(), 0);
  return {h.high64, h.low64};
}

std::string base62(Digest n) {
  unsigned __int128 v = (static_cast<unsigned __int128>(n.high) << 64) | n.low;
  char digits[kWidth];
  size_t count = 0;
  do {
    digits[count++] = kDigits[static_cast<unsigned>(v % 62)];
    v /= 62;
  } while (v != 0);
  std::string out(kWidth - count, '0');
  for (size_t i = count; i > 0; --i) out += digits[i - 1];
  return out;
}

std::string of_bytes(std::string_view bytes) { return base62(digest(bytes)); }

std::string of_written(base::FunctionRef<void(std::string& out)> write) {
  // One text at a time per thread; a writer that asks for another
  // identifier meanwhile gets a buffer of its own. A buffer grown beyond
  // what ordinary identifiers need is given back after use.
  constexpr size_t kKept = size_t{1} << 20;
  thread_local std::string buffer;
  thread_local bool in_use = false;
  if (in_use) {
    std::string own;
    write(own);
    return of_bytes(own);
  }
  in_use = true;
  struct Release {
    ~Release() {
      in_use = false;
      buffer.clear();
      if (buffer.capacity() > kKept) std::string().swap(buffer);
    }
  } release;
  write(buffer);
  return of_bytes(buffer);
}

}  // namespace content_id

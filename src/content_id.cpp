#include "src/content_id.hpp"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "src/content_id_avx2.hpp"

namespace content_id {
namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The widest build of the digest the machine runs, chosen once: AVX2 where
// the processor and the operating system support it, else this file's own
// (SSE2, the x86-64 baseline). All builds give the same digest.
using DigestFn = void (*)(const void*, size_t, uint64_t*, uint64_t*);

void xxh3_128_baseline(const void* data, size_t size, uint64_t* high, uint64_t* low) {
  const XXH128_hash_t h = XXH3_128bits_withSeed(data, size, 0);
  *high = h.high64;
  *low = h.low64;
}

DigestFn widest_digest() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return xxh3_128_avx2;
#endif
  return xxh3_128_baseline;
}

}  // namespace

Digest digest(std::string_view bytes) {
  static const DigestFn fn = widest_digest();
  Digest d;
  fn(bytes.data(), bytes.size(), &d.high, &d.low);
  return d;
}

std::string base62(Digest n) {
  // Three limbs in base 62^10, each short enough for 64-bit arithmetic:
  // 2^128 < 62^22, so the top limb holds two digits and the others ten.
  constexpr uint64_t kLimb = 839299365868340224ull;  // 62^10
  unsigned __int128 v = (static_cast<unsigned __int128>(n.high) << 64) | n.low;
  const auto low = static_cast<uint64_t>(v % kLimb);
  v /= kLimb;
  const auto middle = static_cast<uint64_t>(v % kLimb);
  const auto top = static_cast<uint64_t>(v / kLimb);
  std::string out(kWidth, '0');
  auto put = [&out](uint64_t limb, size_t end, size_t digits) {
    for (size_t i = 1; i <= digits; ++i) {
      out[end - i] = kDigits[limb % 62];
      limb /= 62;
    }
  };
  put(low, kWidth, 10);
  put(middle, kWidth - 10, 10);
  put(top, kWidth - 20, 2);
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

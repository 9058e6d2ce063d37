#include "lib/starlark/arena.hpp"

#include <cstdlib>

namespace starlark {
namespace {
constexpr size_t kMaxBlock = 1 << 20;

// A few first blocks kept per thread for the next arenas. A program run
// makes and drops an arena for its values; without the cache each run would
// take a 16 KiB block from malloc, whose requests of that size sort all of
// its small free chunks first. Sanitized builds keep no blocks, so that a
// value used after its evaluation ends is still caught.
class BlockCache {
 public:
  ~BlockCache();
  void* take() {
    if (count_ > 0) return blocks_[--count_];
    return std::malloc(Arena::kFirstBlock);
  }
  void give(void* block) {
    if (count_ < kKept) {
      blocks_[count_++] = block;
    } else {
      std::free(block);
    }
  }

 private:
  static constexpr size_t kKept = 4;
  void* blocks_[kKept];
  size_t count_ = 0;
};

thread_local BlockCache block_cache;
// Set once the thread's cache is gone: an arena dropped later in the
// thread's exit (trivially destructible, so still readable) goes to malloc.
thread_local bool block_cache_closed = false;

BlockCache::~BlockCache() {
  block_cache_closed = true;
  for (size_t i = 0; i < count_; ++i) std::free(blocks_[i]);
}

#ifdef __SANITIZE_ADDRESS__
constexpr bool kCacheBlocks = false;
#else
constexpr bool kCacheBlocks = true;
#endif

void* take_first_block() {
  if (!kCacheBlocks || block_cache_closed) return std::malloc(Arena::kFirstBlock);
  return block_cache.take();
}

void give_first_block(void* block) {
  if (!kCacheBlocks || block_cache_closed) {
    std::free(block);
    return;
  }
  block_cache.give(block);
}

}  // namespace

Arena::~Arena() {
  for (void* b : blocks_) {
    if (b == first_block_) {
      give_first_block(b);
    } else {
      std::free(b);
    }
  }
}

void* Arena::allocate_slow(size_t bytes, size_t align) {
  // Large requests get a block of their own; small ones start a new block of
  // growing size, so that a tiny evaluation touches one small block.
  size_t need = bytes + align;
  if (need < bytes) return nullptr;
  size_t block = need > next_block_ / 4 ? need : next_block_;
  if (!can_allocate(block)) return nullptr;
  const bool first = block == kFirstBlock && first_block_ == nullptr;
  void* mem = first ? take_first_block() : std::malloc(block);
  if (mem == nullptr) return nullptr;
  if (first) first_block_ = mem;
  blocks_.push_back(mem);
  used_ += block;
  char* base = static_cast<char*>(mem);
  size_t p = (reinterpret_cast<uintptr_t>(base) + align - 1) & ~(align - 1);
  char* start = reinterpret_cast<char*>(p);
  if (block == next_block_) {
    ptr_ = start + bytes;
    end_ = base + block;
    if (next_block_ < kMaxBlock) next_block_ *= 2;
  }
  return start;
}

}  // namespace starlark

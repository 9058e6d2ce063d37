#include "lib/starlark/arena.hpp"

#include <cstdlib>

namespace starlark {
namespace {
constexpr size_t kMaxBlock = 1 << 20;
}

Arena::~Arena() {
  for (void* b : blocks_) std::free(b);
}

void* Arena::allocate_slow(size_t bytes, size_t align) {
  // Large requests get a block of their own; small ones start a new block of
  // growing size, so that a tiny evaluation touches one small block.
  size_t need = bytes + align;
  if (need < bytes) return nullptr;
  size_t block = need > next_block_ / 4 ? need : next_block_;
  if (!can_allocate(block)) return nullptr;
  void* mem = std::malloc(block);
  if (mem == nullptr) return nullptr;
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

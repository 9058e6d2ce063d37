// Arena: bump allocation in large blocks, all freed at once.
//
// The syntax tree of one parse and every value of one evaluation live in
// arenas, so nothing is freed one by one and values need no reference
// counts. An arena has a byte budget; an allocation that would pass it fails
// (returns nullptr) instead of growing, and the caller reports the limit.
// Invariants:
//  1. Memory handed out stays valid and unmoved until the arena is destroyed.
//  2. used() counts every block obtained from the system, including the
//     unused tail of full blocks, so it bounds the arena's real footprint.
//  3. Objects placed in an arena are never destroyed: they must be trivially
//     destructible, or own nothing outside the arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

namespace starlark {

class Arena {
 public:
  explicit Arena(size_t budget) : budget_(budget) {}
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Returns nullptr when the budget would be passed.
  void* allocate(size_t bytes, size_t align = alignof(std::max_align_t)) {
    size_t p = (reinterpret_cast<uintptr_t>(ptr_) + align - 1) & ~(align - 1);
    size_t offset = p - reinterpret_cast<uintptr_t>(ptr_);
    if (ptr_ != nullptr && bytes <= static_cast<size_t>(end_ - ptr_) &&
        offset <= static_cast<size_t>(end_ - ptr_) - bytes) {
      ptr_ += offset + bytes;
      return reinterpret_cast<void*>(p);
    }
    return allocate_slow(bytes, align);
  }

  // Placement of a trivially destructible T; nullptr past the budget.
  template <class T, class... Args>
  T* make(Args&&... args) {
    static_assert(std::is_trivially_destructible_v<T>);
    void* p = allocate(sizeof(T), alignof(T));
    return p ? new (p) T(std::forward<Args>(args)...) : nullptr;
  }
  template <class T>
  T* make_array(size_t n) {
    static_assert(std::is_trivially_destructible_v<T>);
    if (n > (SIZE_MAX / 2) / sizeof(T)) return nullptr;
    void* p = allocate(sizeof(T) * n, alignof(T));
    return static_cast<T*>(p);
  }

  size_t used() const { return used_; }
  size_t budget() const { return budget_; }
  // Whether `bytes` more could still be obtained.
  bool can_allocate(size_t bytes) const { return bytes <= budget_ - used_; }

 private:
  void* allocate_slow(size_t bytes, size_t align);

  char* ptr_ = nullptr;
  char* end_ = nullptr;
  size_t used_ = 0;
  size_t budget_;
  size_t next_block_ = kFirstBlock;
  // The first block of the growing sequence, which ~Arena hands to the
  // thread's block cache (arena.cpp) rather than to the system.
  void* first_block_ = nullptr;
  std::vector<void*> blocks_;

 public:
  static constexpr size_t kFirstBlock = 16 * 1024;
};

}  // namespace starlark

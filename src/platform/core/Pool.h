// Storage for scene objects and components: one free list per size, carved from large blocks. A
// scene's objects made one after another lie side by side, and freeing a big scene costs one push
// per object instead of the heap merging its free chunks again and again.
#pragma once
#include <cstddef>
#include <new>

namespace sky::detail {

/// `size` bytes aligned for any ordinary type; sizes past the largest class go to operator new.
void* poolAllocate(std::size_t size);
/// Gives back what poolAllocate(size) returned.
void poolFree(void* p, std::size_t size) noexcept;

}  // namespace sky::detail

/// Class-scope operators that put the class's instances in the pool.
#define SKY_POOLED_STORAGE                                                                               \
  static void* operator new(std::size_t n) { return ::sky::detail::poolAllocate(n); }                    \
  static void operator delete(void* p, std::size_t n) noexcept { ::sky::detail::poolFree(p, n); }        \
  static void* operator new(std::size_t n, std::align_val_t a) { return ::operator new(n, a); }          \
  static void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept {                     \
    ::operator delete(p, n, a);                                                                          \
  }

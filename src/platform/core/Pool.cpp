#include "platform/core/Pool.h"

#include <mutex>
#include <vector>

namespace sky::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;  // the address checker must see every allocation and free
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 64;  // up to 1 KiB
constexpr std::size_t kBlock = 64 * 1024;

struct FreeCell {
  FreeCell* next;
};

struct Pools {
  std::mutex lock;  // scenes may be built on a loader thread
  FreeCell* free[kClasses] = {};
  char* cursor[kClasses] = {};
  char* end[kClasses] = {};
  std::vector<void*> blocks;  // kept for the life of the program: freed cells are reused
};

Pools& pools() {
  static Pools* p = new Pools;  // never destroyed: objects may be freed during static destruction
  return *p;
}

}  // namespace

void* poolAllocate(std::size_t size) {
  const std::size_t cls = (size + kGrain - 1) / kGrain;
  if (!kPooled || cls == 0 || cls > kClasses) return ::operator new(size);
  Pools& p = pools();
  std::lock_guard<std::mutex> hold(p.lock);
  const std::size_t i = cls - 1;
  if (FreeCell* c = p.free[i]) {
    p.free[i] = c->next;
    return c;
  }
  const std::size_t cell = cls * kGrain;
  if (p.cursor[i] == nullptr || p.end[i] - p.cursor[i] < static_cast<std::ptrdiff_t>(cell)) {
    char* block = static_cast<char*>(::operator new(kBlock));
    p.blocks.push_back(block);
    p.cursor[i] = block;
    p.end[i] = block + kBlock / cell * cell;
  }
  void* out = p.cursor[i];
  p.cursor[i] += cell;
  return out;
}

void poolFree(void* ptr, std::size_t size) noexcept {
  if (!ptr) return;
  const std::size_t cls = (size + kGrain - 1) / kGrain;
  if (!kPooled || cls == 0 || cls > kClasses) {
    ::operator delete(ptr);
    return;
  }
  Pools& p = pools();
  std::lock_guard<std::mutex> hold(p.lock);
  auto* c = static_cast<FreeCell*>(ptr);
  c->next = p.free[cls - 1];
  p.free[cls - 1] = c;
}

}  // namespace sky::detail

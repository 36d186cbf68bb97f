// PairSet: the collider pairs touching in one step; internal to the physics module.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sky {

// Collider id pairs touching in one step: open addressing, its storage reused from step to step.
struct PairKey {
  uint64_t a = 0, b = 0;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
  bool operator==(const PairKey& o) const { return a == o.a && b == o.b; }
};
class PairSet {
 public:
  void clear() {
    if (used_) std::fill(slots_.begin(), slots_.end(), PairKey{});
    used_ = 0;
  }
  bool contains(const PairKey& k) const {
    if (slots_.empty()) return false;
    for (size_t i = hash(k) & mask();; i = (i + 1) & mask()) {
      if (slots_[i] == k) return true;
      if (slots_[i].a == 0) return false;
    }
  }
  /// True when `k` was not there yet.
  bool insert(const PairKey& k) {
    if ((used_ + 1) * 2 > slots_.size()) grow();
    for (size_t i = hash(k) & mask();; i = (i + 1) & mask()) {
      if (slots_[i] == k) return false;
      if (slots_[i].a == 0) {
        slots_[i] = k;
        ++used_;
        return true;
      }
    }
  }
  void swap(PairSet& o) noexcept {
    slots_.swap(o.slots_);
    std::swap(used_, o.used_);
  }

 private:
  static size_t hash(const PairKey& k) {
    uint64_t h = k.a * 0x9E3779B97F4A7C15ull ^ (k.b + 0x7F4A7C15ull) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
  }
  size_t mask() const { return slots_.size() - 1; }
  void grow() {
    std::vector<PairKey> old;
    old.swap(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), PairKey{});
    used_ = 0;
    for (const PairKey& k : old)
      if (k.a != 0) insert(k);
  }
  std::vector<PairKey> slots_;  // size a power of two; ids start at 1, so a == 0 is empty
  size_t used_ = 0;
};

}  // namespace sky

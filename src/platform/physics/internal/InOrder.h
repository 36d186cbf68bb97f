// InOrder: records kept in creation order; internal to the physics module.
#pragma once
#include <cstddef>
#include <vector>

namespace sky {

// Records in creation order, removable in constant time: a removal leaves a hole that compact()
// closes later, so the order (and so every run) never depends on pointer values.
template <class R>
struct InOrder {
  std::vector<R*> items;
  size_t holes = 0;
  void add(R* r) {
    r->slot = items.size();
    items.push_back(r);
  }
  void remove(R* r) {
    items[r->slot] = nullptr;
    ++holes;
  }
  void compact() {
    if (holes * 2 <= items.size()) return;
    size_t k = 0;
    for (R* r : items)
      if (r) {
        r->slot = k;
        items[k++] = r;
      }
    items.resize(k);
    holes = 0;
  }
  struct iterator {
    R* const* p;
    R* const* end;
    void skip() {
      while (p != end && !*p) ++p;
    }
    R* operator*() const { return *p; }
    iterator& operator++() {
      ++p;
      skip();
      return *this;
    }
    bool operator!=(const iterator& o) const { return p != o.p; }
  };
  iterator begin() const {
    iterator i{items.data(), items.data() + items.size()};
    i.skip();
    return i;
  }
  iterator end() const { return {items.data() + items.size(), items.data() + items.size()}; }
};

}  // namespace sky

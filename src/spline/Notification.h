// A class-wide notification without arguments: callbacks called synchronously in subscription order.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace skytoss {

/// A list of callbacks; raising calls each once, in the order they subscribed.
class Notification {
 public:
  using Token = uint64_t;

  /// Adds a callback; the token unsubscribes it.
  Token subscribe(std::function<void()> fn) {
    auto next = std::make_shared<List>(*list_);
    next->push_back({++lastToken_, std::make_shared<Entry>(Entry{std::move(fn), true})});
    list_ = std::move(next);
    return lastToken_;
  }
  /// Removes a callback; unknown tokens are ignored.
  void unsubscribe(Token token) {
    auto next = std::make_shared<List>();
    for (auto& s : *list_) {
      if (s.token == token) s.entry->live = false;
      else next->push_back(s);
    }
    list_ = std::move(next);
  }
  /// Calls every callback once. A subscription made meanwhile counts from the next raise; one removed
  /// meanwhile is not called, since its owner may be gone.
  void raise() const {
    auto snapshot = list_;
    for (auto& s : *snapshot)
      if (s.entry->live) s.entry->fn();
  }
  bool empty() const { return list_->empty(); }
  size_t size() const { return list_->size(); }
  void clear() {
    for (auto& s : *list_) s.entry->live = false;
    list_ = std::make_shared<List>();
  }

 private:
  struct Entry {
    std::function<void()> fn;
    bool live;
  };
  struct Slot {
    Token token;
    std::shared_ptr<Entry> entry;
  };
  using List = std::vector<Slot>;
  std::shared_ptr<List> list_ = std::make_shared<List>();
  Token lastToken_ = 0;
};

}  // namespace skytoss

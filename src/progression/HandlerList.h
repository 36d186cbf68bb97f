// HandlerList: subscribers called synchronously, in subscription order, with one argument.
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace skytoss {

/// A public list of handlers raised by its owner; an empty list is skipped.
template <class Arg>
class HandlerList {
 public:
  using Handler = std::function<void(Arg)>;
  /// Adds a handler after the existing ones.
  void subscribe(Handler h) { handlers_.push_back(std::move(h)); }
  HandlerList& operator+=(Handler h) {
    subscribe(std::move(h));
    return *this;
  }
  bool empty() const { return handlers_.empty(); }
  size_t size() const { return handlers_.size(); }
  /// Calls every handler in order; a handler added meanwhile waits for the next raise.
  void raise(Arg a) const {
    const auto snapshot = handlers_;
    for (const auto& h : snapshot) h(a);
  }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace skytoss

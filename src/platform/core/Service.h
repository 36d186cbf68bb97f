// Service<T>: the lookups every platform service offers, in one form.
#pragma once
#include "platform/core/Runtime.h"

namespace sky {

/// Base of a platform service T that the host installs in its runtime (Runtime::install).
template <class T>
class Service {
 public:
  /// The running host's T; MissingObjectError when it has none installed.
  static T& current() { return Runtime::current().require<T>(); }
  /// The running host's T, or nullptr when it has none (or no host is running).
  static T* find() { return Runtime::hasCurrent() ? Runtime::current().service<T>() : nullptr; }
};

}  // namespace sky

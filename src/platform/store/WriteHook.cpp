/*
 * Keeps one process-wide callback and runs it synchronously per reported write.
 */
#include "platform/store/WriteHook.h"

namespace sky {

namespace {
using Hook = std::function<void(const std::string&, const StoreChange&)>;
Hook& hook() {
  // Built on first use, whatever the static initialisation order.
  static Hook h;
  return h;
}
}  // namespace

void setStoreWriteHook(Hook h) { hook() = std::move(h); }

void storeWritten(const std::string& path, const StoreChange& change) {
  // Calling an empty std::function would throw.
  if (hook()) hook()(path, change);
}

}  // namespace sky

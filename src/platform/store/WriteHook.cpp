/*
 * Holds one process-wide callback, which each new setting replaces.
 */
#include "platform/store/WriteHook.h"

namespace sky {

namespace {
// Built on first use, so static initialisers elsewhere can set it.
std::function<void(const std::string&)>& hook() {
  static std::function<void(const std::string&)> h;
  return h;
}
}  // namespace

void setStoreWriteHook(std::function<void(const std::string& path)> h) { hook() = std::move(h); }

void storeWritten(const std::string& path) {
  if (hook()) hook()(path);
}

}  // namespace sky

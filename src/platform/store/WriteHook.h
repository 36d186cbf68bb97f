// WriteHook: lets a platform backend hear of each write the settings store has committed.
#pragma once
#include <functional>
#include <string>

namespace sky {

/// One committed change of the store: the key, its type ('i' integer, 'f' float, 's' string, 'r' a
/// removal) and the value as text (decimal for numbers, the float's shortest exact form; empty for 'r').
struct StoreChange {
  std::string key;
  char type = 0;
  std::string value;
};

/// Called with the database path and the change after each committed set or removal; empty to stop.
/// The web build journals the change at once and copies the file into the browser's storage here.
void setStoreWriteHook(std::function<void(const std::string& path, const StoreChange& change)> hook);
/// Runs the hook, if one is set (the store calls this).
void storeWritten(const std::string& path, const StoreChange& change);

}  // namespace sky

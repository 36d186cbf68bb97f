// WriteHook: lets a platform backend hear of each write the settings store has committed.
#pragma once
#include <functional>
#include <string>

namespace sky {

/// Called with the database path after each committed set or removal; empty to stop. The web build
/// copies the file into the browser's own storage here.
void setStoreWriteHook(std::function<void(const std::string& path)> hook);
/// Runs the hook, if one is set (the store calls this).
void storeWritten(const std::string& path);

}  // namespace sky

// DataDirLock: one copy of the game per data folder.
#pragma once
#include <string>

namespace sky {

/// An exclusive lock on a data folder, held while the object lives (and released by the system when
/// the process ends, however it ends). Two copies of the game on one folder would each overwrite the
/// other's coins with their own.
class DataDirLock {
 public:
  /// The lock file inside the data folder.
  static constexpr const char* fileName = "skytoss.lock";

  /// Tries to take the lock of `dataDir` (created when missing); see held() and error().
  explicit DataDirLock(const std::string& dataDir);
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;

  /// Whether this object holds the lock.
  bool held() const { return fd_ >= 0; }
  /// Another process holds it.
  bool heldElsewhere() const { return elsewhere_; }
  /// Why the lock is not held; empty when it is.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool elsewhere_ = false;
  std::string error_;
};

}  // namespace sky

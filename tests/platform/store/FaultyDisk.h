// A disk that is read-only or nearly full, for the store's tests: the tests run as any user (root
// ignores permissions) on any file system, so the faults are made in SQLite's file layer, around the
// real files.
#pragma once
#include <cstdint>

namespace faulty {

/// Installs the faulty layer as SQLite's default; nothing is faulty until a mode is set.
void install();
/// Folders refuse new files and writes; existing files open read-only.
void setReadOnly(bool on);
/// Bytes the disk has left for files to grow into; negative: unlimited.
void setFreeBytes(int64_t bytes);
/// Back to a sound disk.
inline void reset() {
  setReadOnly(false);
  setFreeBytes(-1);
}

}  // namespace faulty

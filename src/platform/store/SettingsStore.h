// SettingsStore: the persisted key-value store of integers, floats and strings (one durable row per key).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Service.h"

namespace sky {

namespace store {
class Backend;
}

/// Integers, floats and strings by key, durable on disk the moment a set returns. What it holds is kept
/// in memory and written through, so a read costs no system call (a per-step hook may read freely).
/// Never throws on a storage failure: writes log an error and report false, reads give the default.
/// One copy of the game per data folder (DataDirLock): another program's writes are not seen.
class SettingsStore : public Service<SettingsStore> {
 public:
  /// The file name inside the data dir.
  static constexpr const char* fileName = "settings.db";

  /// Opens (or creates) `dataDir`/settings.db, creating the folder. A damaged file is moved aside.
  explicit SettingsStore(const std::string& dataDir);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  /// The stored integer, or `fallback` when the key is missing or holds another type.
  int getInt(const std::string& key, int fallback = 0) const;
  float getFloat(const std::string& key, float fallback = 0.0f) const;
  std::string getString(const std::string& key, const std::string& fallback = {}) const;

  /// Stores the value, committed and synced on return; false (and an error logged) when it failed.
  bool setInt(const std::string& key, int value);
  bool setFloat(const std::string& key, float value);
  bool setString(const std::string& key, const std::string& value);

  /// The type of the key's value: 'i' integer, 'f' float, 's' string, '?' another; 0 when missing.
  char typeOf(const std::string& key) const;
  /// Whether the key holds a value of any type.
  bool has(const std::string& key) const;
  /// Removes the key; false when the removal failed.
  bool remove(const std::string& key);
  /// Every stored key, sorted.
  std::vector<std::string> keys() const;

  /// A hash of every set and removal since opening, in order: replays compare it frame by frame.
  uint64_t writeHistory() const { return writeHistory_; }
  /// Starts the history afresh (a replay's start).
  void restartWriteHistory() { writeHistory_ = 0; }

  /// The database file.
  const std::string& path() const { return path_; }
  /// When progress will not be saved this run, why, in words for the player ("Progress will not be
  /// saved: the disk is full."); empty when it is saved.
  const std::string& notSavedNotice() const { return notSaved_; }
  /// Whether progress is not being saved now: the store opened without a file, or its last write or
  /// removal failed (a disk that filled up during the run); a write that lands again clears it.
  bool savesFailing() const { return !notSaved_.empty() || lastWriteFailed_; }
  /// What to tell the player while saves fail: the notice of the opening, or why the last write failed.
  std::string savesFailingNotice() const;
  /// Whether the player has been told this run (the store lives as long as the run): told once a start.
  bool noticeShown() const { return noticeShown_; }
  void markNoticeShown() { noticeShown_ = true; }
  /// Where a damaged file was moved when this store opened; empty when none was.
  const std::string& movedAsidePath() const { return movedAside_; }
  /// False when the store could not open a file and keeps values only in memory for this run.
  bool persistent() const;
  /// The first row of the database's integrity check ("ok" when sound).
  std::string integrityCheck() const;

 private:
  bool write(const std::string& key, std::variant<std::monostate, int64_t, double, std::string> value);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  std::string movedAside_;
  std::string notSaved_;
  bool lastWriteFailed_ = false;
  bool lastWriteDiskFull_ = false;
  bool noticeShown_ = false;
  uint64_t writeHistory_ = 0;
  void noteWrite(const std::string& key, char type, const void* value, size_t size);
  void noteWriteFailed(const std::string& error);
};

/// Game-code shorthands for the store of the running host.
namespace Settings {
int getInt(const std::string& key, int fallback = 0);
float getFloat(const std::string& key, float fallback = 0.0f);
std::string getString(const std::string& key, const std::string& fallback = {});
void setInt(const std::string& key, int value);
void setFloat(const std::string& key, float value);
void setString(const std::string& key, const std::string& value);
bool has(const std::string& key);
}  // namespace Settings

}  // namespace sky

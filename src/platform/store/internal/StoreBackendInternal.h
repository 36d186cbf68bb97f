// The durable side of the settings store: where the rows live. SettingsStore keeps them in memory and
// writes through one of these; a platform with other storage adds a backend file beside the SQLite one.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace sky::store {

/// A stored value; monostate stands for a row of a kind the store never writes (null, blob).
using Value = std::variant<std::monostate, int64_t, double, std::string>;
/// Every row, sorted by key bytes.
using Rows = std::map<std::string, Value>;

/// How an open went, for the store's messages.
struct OpenReport {
  bool writable = false;      ///< sets are committed to disk
  bool readable = false;      ///< `rows` holds what the file had
  bool diskFull = false;      ///< the disk was found full
  bool readOnly = false;      ///< the file or its folder cannot be written
  bool foundSave = false;     ///< a save file was there to read
  std::string movedAside;     ///< where a damaged file went
  std::string problem;        ///< why the file could not be written, for the one message
  Rows rows;
};

/// A durable table of rows. Each write is committed and synced before it returns.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Commits one row; false with `error` set when it did not.
  virtual bool write(const std::string& key, const Value& value, std::string& error) = 0;
  /// Removes one row; false with `error` set when the removal was not committed.
  virtual bool erase(const std::string& key, std::string& error) = 0;
  /// The first row of the file's integrity check ("ok" when sound).
  virtual std::string integrityCheck() = 0;
};

/// Opens the SQLite file at `path`: a damaged or emptied file is moved aside, a log of another
/// database is moved aside, a file that cannot be written is read. Null when nothing is writable.
std::unique_ptr<Backend> openSqlite(const std::string& path, OpenReport& report);

}  // namespace sky::store

/*
 * Keeps typed settings in memory and passes each change through to a database file. Opening fills
 * the rows and, if the file can be written, leaves a backend; without one the same calls work on
 * memory alone. Reads look only at the rows. A set or removal first joins the write history, then
 * goes to the backend, and only on success changes the row and is reported through storeWritten. A
 * failure leaves the row as it was and sets the flags behind the player's notice.
 */
#include "platform/store/SettingsStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "StoreBackendInternal.h"
#include "platform/store/WriteHook.h"

namespace fs = std::filesystem;

namespace sky {

namespace {
// The shortest text that reads back as the same float (a journal of the change must not round it).
std::string exactText(float v) {
  // Tries one more significant digit each round until the text reads back equal; nine are enough
  // for any float. 0.1f stops at one digit with "0.1", while 0.25f needs two.
  char buf[48];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}
}  // namespace

// Defined here so that the header needs only a forward declaration of the backend.
struct SettingsStore::Impl {
  std::unique_ptr<store::Backend> backend;  ///< null: nothing is written to disk this run
  store::Rows rows;                         ///< every row, as committed: reads never reach the disk
};

SettingsStore::SettingsStore(const std::string& dataDir) : impl_(std::make_unique<Impl>()) {
  path_ = (fs::path(dataDir) / fileName).string();
  // With an error code the call reports a failure instead of throwing; a folder that already
  // exists is no error.
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    Log::error("SettingsStore '" + path_ + "': cannot create the data folder: " + ec.message() +
               "; settings are kept in memory for this run and progress will not be saved");
    notSaved_ = "Progress will not be saved: the game cannot make its save folder.";
    // Leaves the backend null and the rows empty, so the run starts from defaults.
    return;
  }
  store::OpenReport report;
  impl_->backend = store::openSqlite(path_, report);
  movedAside_ = report.movedAside;
  // Taken before the backend is checked: a save that can be read but not written still gives the
  // player their progress.
  impl_->rows = std::move(report.rows);
  if (impl_->backend) return;
  const std::string why = report.diskFull ? report.problem : "the save cannot be written (" + report.problem + ")";
  // Said as it happened: progress read only when there was a save to read.
  if (report.readable && report.foundSave)
    Log::error("SettingsStore '" + path_ + "': " + why +
               "; the saved progress was read, but settings are kept in memory for this run and progress will "
               "not be saved");
  else if (report.readable)
    Log::error("SettingsStore '" + path_ + "': " + why +
               "; there is no saved progress yet, and settings are kept in memory for this run: progress will not "
               "be saved");
  else
    Log::error("SettingsStore '" + path_ + "': cannot open (" + report.problem +
               "); settings are kept in memory for this run and progress will not be saved");
  // A full disk is named first, even if the report also says read-only.
  notSaved_ = report.diskFull   ? "Progress will not be saved: the disk is full."
              : report.readOnly ? "Progress will not be saved: the save folder cannot be written to."
                                : "Progress will not be saved: the save file cannot be opened.";
}

// Defined where Impl is complete, as unique_ptr needs to delete it.
SettingsStore::~SettingsStore() = default;

bool SettingsStore::persistent() const { return impl_->backend != nullptr; }

namespace {

// A missing key falls back silently; a row of the wrong type warns on each read.
void wrongType(const std::string& path, const std::string& key, const char* wanted) {
  Log::warning("SettingsStore '" + path + "': key '" + key + "' does not hold " + wanted + "; the default is used");
}

}  // namespace

// Rows hold 64-bit integers, so the range is checked before narrowing: a stored 3000000000 gives
// the fallback and a warning.
int SettingsStore::getInt(const std::string& key, int fallback) const {
  auto it = impl_->rows.find(key);
  if (it == impl_->rows.end()) return fallback;
  const int64_t* v = std::get_if<int64_t>(&it->second);
  if (v && *v >= INT_MIN && *v <= INT_MAX) return static_cast<int>(*v);
  wrongType(path_, key, "an integer");
  return fallback;
}

// Integers are not converted: a key set with setInt gives the fallback here. A value from setFloat
// comes back exact, since a double holds every float.
float SettingsStore::getFloat(const std::string& key, float fallback) const {
  auto it = impl_->rows.find(key);
  if (it == impl_->rows.end()) return fallback;
  if (const double* v = std::get_if<double>(&it->second)) return static_cast<float>(*v);
  wrongType(path_, key, "a float");
  return fallback;
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
  auto it = impl_->rows.find(key);
  if (it == impl_->rows.end()) return fallback;
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  wrongType(path_, key, "a string");
  return fallback;
}

char SettingsStore::typeOf(const std::string& key) const {
  auto it = impl_->rows.find(key);
  if (it == impl_->rows.end()) return 0;
  const store::Value& v = it->second;
  return std::holds_alternative<int64_t>(v) ? 'i' : std::holds_alternative<double>(v) ? 'f'
                                             : std::holds_alternative<std::string>(v) ? 's' : '?';
}

bool SettingsStore::has(const std::string& key) const { return impl_->rows.count(key) != 0; }

// Folds the type, key and value bytes into the running hash, starting from its last value, so the
// order of calls matters. The setters call it before writing, so a failed write counts too and a
// full disk does not alter the history. Values are hashed in the machine's own byte order.
void SettingsStore::noteWrite(const std::string& key, char type, const void* value, size_t size) {
  uint64_t h = writeHistory_ ^ static_cast<uint64_t>(type);
  auto mix = [&h](const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  };
  mix(reinterpret_cast<const unsigned char*>(key.data()), key.size());
  mix(static_cast<const unsigned char*>(value), size);
  writeHistory_ = h;
}

bool SettingsStore::write(const std::string& key, store::Value value) {
  // Written through: the row in memory changes only once the disk has it.
  std::string error;
  // On failure the old row stays, and reads go on giving the last value that was saved.
  if (impl_->backend && !impl_->backend->write(key, value, error)) {
    Log::error("SettingsStore '" + path_ + "': set of key '" + key + "' failed: " + error);
    noteWriteFailed(error);
    return false;
  }
  lastWriteFailed_ = false;
  if (impl_->backend) {
    // Starts as a string change; the integer and float cases below override the type. It is filled
    // before `value` is moved into the row.
    StoreChange change{key, 's', {}};
    if (const auto* i = std::get_if<int64_t>(&value)) change.type = 'i', change.value = std::to_string(*i);
    else if (const auto* f = std::get_if<double>(&value)) change.type = 'f', change.value = exactText(static_cast<float>(*f));
    else if (const auto* t = std::get_if<std::string>(&value)) change.value = *t;
    impl_->rows[key] = std::move(value);
    // Called once both disk and memory hold the new value; a store kept in memory reports nothing.
    storeWritten(path_, change);
  } else {
    impl_->rows[key] = std::move(value);
  }
  return true;
}

void SettingsStore::noteWriteFailed(const std::string& error) {
  lastWriteFailed_ = true;
  // Recognized by the wording of the backend's error, so a change to that text would turn this
  // into the general notice.
  lastWriteDiskFull_ = error.find("disk is full") != std::string::npos;
}

// The notice from opening comes first, as it holds for the whole run; a failed write's notice goes
// away after the next success.
std::string SettingsStore::savesFailingNotice() const {
  if (!notSaved_.empty()) return notSaved_;
  if (!lastWriteFailed_) return {};
  return lastWriteDiskFull_ ? "Progress is not being saved: the disk is full."
                            : "Progress is not being saved: the save file cannot be written.";
}

bool SettingsStore::setInt(const std::string& key, int value) {
  noteWrite(key, 'i', &value, sizeof value);
  return write(key, int64_t{value});
}

// The history takes the float's own bytes, though the row stores a double.
bool SettingsStore::setFloat(const std::string& key, float value) {
  noteWrite(key, 'f', &value, sizeof value);
  return write(key, static_cast<double>(value));
}

bool SettingsStore::setString(const std::string& key, const std::string& value) {
  noteWrite(key, 's', value.data(), value.size());
  return write(key, value);
}

// Follows the order of write(): the disk first, so a failed removal leaves the key readable. The
// type 'r' tells it apart from setting an empty string.
bool SettingsStore::remove(const std::string& key) {
  noteWrite(key, 'r', nullptr, 0);
  std::string error;
  if (impl_->backend && !impl_->backend->erase(key, error)) {
    Log::error("SettingsStore '" + path_ + "': removal of key '" + key + "' failed: " + error);
    noteWriteFailed(error);
    return false;
  }
  lastWriteFailed_ = false;
  impl_->rows.erase(key);
  if (impl_->backend) storeWritten(path_, {key, 'r', {}});
  return true;
}

// Returns copies, so a caller may remove keys while going through the list.
std::vector<std::string> SettingsStore::keys() const {
  std::vector<std::string> out;
  out.reserve(impl_->rows.size());
  for (const auto& [k, v] : impl_->rows) out.push_back(k);
  return out;
}

// A store kept in memory has no file to check and answers "ok".
std::string SettingsStore::integrityCheck() const { return impl_->backend ? impl_->backend->integrityCheck() : "ok"; }

namespace Settings {
int getInt(const std::string& key, int fallback) { return SettingsStore::current().getInt(key, fallback); }
float getFloat(const std::string& key, float fallback) { return SettingsStore::current().getFloat(key, fallback); }
std::string getString(const std::string& key, const std::string& fallback) {
  return SettingsStore::current().getString(key, fallback);
}
// These setters drop the result; a failure is still logged and shows in savesFailing().
void setInt(const std::string& key, int value) { SettingsStore::current().setInt(key, value); }
void setFloat(const std::string& key, float value) { SettingsStore::current().setFloat(key, value); }
void setString(const std::string& key, const std::string& value) { SettingsStore::current().setString(key, value); }
bool has(const std::string& key) { return SettingsStore::current().has(key); }
}  // namespace Settings

}  // namespace sky

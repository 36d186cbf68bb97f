#include "platform/store/SettingsStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/store/WriteHook.h"

namespace fs = std::filesystem;

namespace sky {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

/// Resets a statement (and its bindings) however the step ended, so it is ready for reuse.
struct StatementUse {
  sqlite3_stmt* s;
  explicit StatementUse(sqlite3_stmt* st) : s(st) {}
  ~StatementUse() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

/// Why an open failed: a damaged file is moved aside, anything else (no permission, locked, disk
/// full) leaves the file alone, because the file itself may be perfectly sound.
enum class OpenFailure { None, Damaged, Other };

std::string timestampForName() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

}  // namespace

struct SettingsStore::Impl {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* keys = nullptr;
  bool persistent = false;
  std::string error;  // why the last open failed

  ~Impl() { close(); }

  void close() {
    for (sqlite3_stmt** s : {&get, &set, &del, &keys}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  OpenFailure fail(int code) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? OpenFailure::Damaged : OpenFailure::Other;
  }

  bool exec(const char* sql, int& code) {
    code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return code == SQLITE_OK;
  }

  /// First column of the first row of `sql`, as text.
  bool firstText(const char* sql, std::string& out, int& code) {
    sqlite3_stmt* st = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (code != SQLITE_OK) return false;
    code = sqlite3_step(st);
    bool ok = code == SQLITE_ROW;
    if (ok) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
      code = SQLITE_OK;
    }
    sqlite3_finalize(st);
    return ok;
  }

  OpenFailure open(const std::string& file, bool inMemory) {
    close();
    error.clear();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int code = sqlite3_open_v2(inMemory ? ":memory:" : file.c_str(), &db, flags, nullptr);
    if (code != SQLITE_OK) return fail(code);
    // Until the file has proved sound, closing must not checkpoint a damaged log into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another copy of the game holding the write lock: wait briefly rather than stall the frame.
    sqlite3_busy_timeout(db, 250);
    sqlite3_extended_result_codes(db, 1);

    std::string text;
    if (!firstText("PRAGMA integrity_check", text, code)) return fail(code);
    if (text != "ok") {
      for (char& ch : text)
        if (ch == '\n') ch = ' ';
      error = "integrity check: " + text;
      return OpenFailure::Damaged;
    }
    if (!inMemory) {
      if (!firstText("PRAGMA journal_mode=WAL", text, code)) return fail(code);
      if (text != "wal") {
        error = "journal mode stays '" + text + "'";
        return OpenFailure::Other;
      }
    }
    if (!exec("PRAGMA synchronous=FULL", code)) return fail(code);
    if (!exec(kSchema, code)) return fail(code);
    auto prepare = [&](const char* sql, sqlite3_stmt** st) {
      code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
      return code == SQLITE_OK;
    };
    if (!prepare("SELECT value FROM settings WHERE key = ?1", &get) ||
        !prepare("INSERT INTO settings (key, value) VALUES (?1, ?2) "
                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                 &set) ||
        !prepare("DELETE FROM settings WHERE key = ?1", &del) ||
        !prepare("SELECT key FROM settings ORDER BY key", &keys)) {
      // A sound database whose settings table has another shape is of no use to us: keep it aside.
      OpenFailure f = fail(code);
      return (code & 0xff) == SQLITE_ERROR ? OpenFailure::Damaged : f;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    persistent = !inMemory;
    return OpenFailure::None;
  }
};

/// Moves `file` and its companions to `file.corrupt-<time>[-n]`, keeping their suffixes so the set
/// still opens as one database. Returns the new main path, or empty when the main file would not move.
static std::string moveAside(const std::string& file) {
  std::string base = file + ".corrupt-" + timestampForName();
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target, ec);
  if (ec && fs::exists(file)) {
    Log::error("SettingsStore '" + file + "': could not move the damaged file aside: " + ec.message());
    return {};
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (!fs::exists(file + suffix, ec)) continue;
    fs::rename(file + suffix, target + suffix, ec);
    if (ec) Log::error("SettingsStore '" + file + "': could not move '" + file + suffix + "' aside: " + ec.message());
  }
  return target;
}

SettingsStore::SettingsStore(const std::string& dataDir) : impl_(std::make_unique<Impl>()) {
  path_ = (fs::path(dataDir) / fileName).string();
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    Log::error("SettingsStore '" + path_ + "': cannot create the data folder: " + ec.message() +
               "; settings are kept in memory for this run");
    impl_->open(path_, true);
    return;
  }
  OpenFailure f = impl_->open(path_, false);
  if (f == OpenFailure::Damaged) {
    impl_->close();
    std::string why = impl_->error;
    movedAside_ = moveAside(path_);
    if (!movedAside_.empty()) {
      Log::error("SettingsStore '" + path_ + "': the file is damaged (" + why + "); it was moved to '" +
                 movedAside_ + "' and a fresh store starts");
      f = impl_->open(path_, false);
    }
  }
  if (f != OpenFailure::None) {
    Log::error("SettingsStore '" + path_ + "': cannot open (" + impl_->error +
               "); settings are kept in memory for this run");
    impl_->open(path_, true);
  }
}

SettingsStore::~SettingsStore() = default;

bool SettingsStore::persistent() const { return impl_->persistent; }

namespace {

/// Runs the get statement for `key`; calls `read` with it when a row came back.
template <class F>
void lookUp(sqlite3* db, sqlite3_stmt* st, const std::string& path, const std::string& key, F&& read) {
  if (!st) return;
  StatementUse use(st);
  if (sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT) != SQLITE_OK) return;
  int code = sqlite3_step(st);
  if (code == SQLITE_ROW) read(st);
  else if (code != SQLITE_DONE)
    Log::error("SettingsStore '" + path + "': reading key '" + key + "' failed: " + sqlite3_errmsg(db));
}

void wrongType(const std::string& path, const std::string& key, const char* wanted) {
  Log::warning("SettingsStore '" + path + "': key '" + key + "' does not hold " + wanted + "; the default is used");
}

}  // namespace

int SettingsStore::getInt(const std::string& key, int fallback) const {
  int out = fallback;
  lookUp(impl_->db, impl_->get, path_, key, [&](sqlite3_stmt* st) {
    sqlite3_int64 v = sqlite3_column_int64(st, 0);
    if (sqlite3_column_type(st, 0) == SQLITE_INTEGER && v >= INT_MIN && v <= INT_MAX) out = static_cast<int>(v);
    else wrongType(path_, key, "an integer");
  });
  return out;
}

float SettingsStore::getFloat(const std::string& key, float fallback) const {
  float out = fallback;
  lookUp(impl_->db, impl_->get, path_, key, [&](sqlite3_stmt* st) {
    if (sqlite3_column_type(st, 0) == SQLITE_FLOAT) out = static_cast<float>(sqlite3_column_double(st, 0));
    else wrongType(path_, key, "a float");
  });
  return out;
}

std::string SettingsStore::getString(const std::string& key, const std::string& fallback) const {
  std::string out = fallback;
  lookUp(impl_->db, impl_->get, path_, key, [&](sqlite3_stmt* st) {
    if (sqlite3_column_type(st, 0) == SQLITE_TEXT) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      out.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    } else {
      wrongType(path_, key, "a string");
    }
  });
  return out;
}

char SettingsStore::typeOf(const std::string& key) const {
  char type = 0;
  lookUp(impl_->db, impl_->get, path_, key, [&](sqlite3_stmt* st) {
    const int t = sqlite3_column_type(st, 0);
    type = t == SQLITE_INTEGER ? 'i' : t == SQLITE_FLOAT ? 'f' : t == SQLITE_TEXT ? 's' : '?';
  });
  return type;
}

bool SettingsStore::has(const std::string& key) const {
  bool found = false;
  lookUp(impl_->db, impl_->get, path_, key, [&](sqlite3_stmt*) { found = true; });
  return found;
}

namespace {

template <class Bind>
bool runWrite(sqlite3* db, sqlite3_stmt* st, const std::string& path, const std::string& key, const char* what,
              Bind&& bindValue) {
  if (!st) {
    Log::error("SettingsStore '" + path + "': " + what + " of key '" + key + "' failed: the store is not open");
    return false;
  }
  StatementUse use(st);
  int code = sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (code == SQLITE_OK) code = bindValue(st);
  if (code == SQLITE_OK) code = sqlite3_step(st);
  if (code == SQLITE_DONE) {
    storeWritten(path);
    return true;
  }
  Log::error("SettingsStore '" + path + "': " + what + " of key '" + key + "' failed: " + sqlite3_errmsg(db));
  return false;
}

}  // namespace

void SettingsStore::noteWrite(const std::string& key, char type, const void* value, size_t size) {
  uint64_t h = writeHistory_ ^ static_cast<uint64_t>(type);
  auto mix = [&h](const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  };
  mix(reinterpret_cast<const unsigned char*>(key.data()), key.size());
  mix(static_cast<const unsigned char*>(value), size);
  writeHistory_ = h;
}

bool SettingsStore::setInt(const std::string& key, int value) {
  noteWrite(key, 'i', &value, sizeof value);
  return runWrite(impl_->db, impl_->set, path_, key, "set",
                  [&](sqlite3_stmt* st) { return sqlite3_bind_int64(st, 2, value); });
}

bool SettingsStore::setFloat(const std::string& key, float value) {
  noteWrite(key, 'f', &value, sizeof value);
  return runWrite(impl_->db, impl_->set, path_, key, "set",
                  [&](sqlite3_stmt* st) { return sqlite3_bind_double(st, 2, static_cast<double>(value)); });
}

bool SettingsStore::setString(const std::string& key, const std::string& value) {
  noteWrite(key, 's', value.data(), value.size());
  return runWrite(impl_->db, impl_->set, path_, key, "set", [&](sqlite3_stmt* st) {
    return sqlite3_bind_text(st, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  });
}

bool SettingsStore::remove(const std::string& key) {
  noteWrite(key, 'r', nullptr, 0);
  return runWrite(impl_->db, impl_->del, path_, key, "removal", [](sqlite3_stmt*) { return SQLITE_OK; });
}

std::vector<std::string> SettingsStore::keys() const {
  std::vector<std::string> out;
  if (!impl_->keys) return out;
  StatementUse use(impl_->keys);
  int code;
  while ((code = sqlite3_step(impl_->keys)) == SQLITE_ROW) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(impl_->keys, 0));
    out.emplace_back(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(impl_->keys, 0)));
  }
  if (code != SQLITE_DONE) Log::error("SettingsStore '" + path_ + "': listing keys failed: " + sqlite3_errmsg(impl_->db));
  return out;
}

std::string SettingsStore::integrityCheck() const {
  if (!impl_->db) return "not open";
  std::string text;
  int code;
  if (!impl_->firstText("PRAGMA integrity_check", text, code)) return sqlite3_errmsg(impl_->db);
  return text;
}

namespace Settings {
int getInt(const std::string& key, int fallback) { return SettingsStore::current().getInt(key, fallback); }
float getFloat(const std::string& key, float fallback) { return SettingsStore::current().getFloat(key, fallback); }
std::string getString(const std::string& key, const std::string& fallback) {
  return SettingsStore::current().getString(key, fallback);
}
void setInt(const std::string& key, int value) { SettingsStore::current().setInt(key, value); }
void setFloat(const std::string& key, float value) { SettingsStore::current().setFloat(key, value); }
void setString(const std::string& key, const std::string& value) { SettingsStore::current().setString(key, value); }
bool has(const std::string& key) { return SettingsStore::current().has(key); }
}  // namespace Settings

}  // namespace sky

// The settings store's rows in an SQLite file in write-ahead-log mode, every commit synced.
#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"
#include "StoreBackendInternal.h"

namespace fs = std::filesystem;

namespace sky::store {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// The log is checkpointed every 100 pages and cut back to 256 KiB after, so a nearly full disk that
// held the log once keeps holding it.
constexpr const char* kLogBounds = "PRAGMA wal_autocheckpoint=100; PRAGMA journal_size_limit=262144";

/// Why an open failed. A damaged file is moved aside; a file that cannot be written is read instead;
/// anything else leaves the file alone, because the file itself may be perfectly sound.
enum class Failure { None, Damaged, ReadOnly, Full, Other };

std::string timestampForName() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

bool isFull(sqlite3* db, int code) {
  return (code & 0xff) == SQLITE_FULL || (db && sqlite3_system_errno(db) == ENOSPC);
}

Failure classify(sqlite3* db, int code) {
  if (isFull(db, code)) return Failure::Full;
  const int sys = db ? sqlite3_system_errno(db) : 0;
  if (sys == EACCES || sys == EROFS || sys == EPERM) return Failure::ReadOnly;
  switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Failure::Damaged;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return Failure::ReadOnly;
    default: return Failure::Other;
  }
}

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

/// The store id and commit count the main file alone has (its header's application id and user
/// version; every commit of this store writes both).
struct MainHeader {
  uint32_t id = 0, commits = 0;
};

MainHeader mainHeader(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char h[100];
  if (!in.read(reinterpret_cast<char*>(h), sizeof h) || std::memcmp(h, "SQLite format 3", 16) != 0) return {};
  return {be32(h + 68), be32(h + 60)};
}

/// What the committed frames of a write-ahead log say of the first page: the store id it sets and the
/// commit counts of its first and last copy of that page.
struct LogSummary {
  bool pageOne = false;
  uint32_t id = 0, firstCommit = 0, lastCommit = 0;
};

/// Reads the log as SQLite would replay it: frames whose salts match the header and whose running
/// checksum holds, up to the last commit frame.
LogSummary summarizeLog(const std::string& file) {
  LogSummary out;
  std::ifstream in(file, std::ios::binary);
  unsigned char h[32];
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return out;
  const uint32_t magic = be32(h);
  if (magic != 0x377f0682 && magic != 0x377f0683) return out;
  const bool bigEndian = magic & 1;
  const uint32_t pageSize = be32(h + 8) == 1 ? 65536 : be32(h + 8);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1))) return out;
  uint32_t s0 = 0, s1 = 0;
  auto sum = [&](const unsigned char* p, size_t n) {
    for (size_t i = 0; i + 8 <= n; i += 8) {
      const uint32_t x0 = bigEndian ? be32(p + i) : uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24;
      const uint32_t x1 = bigEndian ? be32(p + i + 4)
                                    : uint32_t(p[i + 4]) | uint32_t(p[i + 5]) << 8 | uint32_t(p[i + 6]) << 16 | uint32_t(p[i + 7]) << 24;
      s0 += x0 + s1;
      s1 += x1 + s0;
    }
  };
  sum(h, 24);
  if (s0 != be32(h + 24) || s1 != be32(h + 28)) return out;
  std::vector<unsigned char> frame(24 + size_t(pageSize));
  LogSummary pending;  // page-one copies since the last commit frame
  while (in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()))) {
    if (std::memcmp(frame.data() + 8, h + 16, 8) != 0) break;  // salts of another generation of the log
    sum(frame.data(), 8);
    sum(frame.data() + 24, pageSize);
    if (s0 != be32(frame.data() + 16) || s1 != be32(frame.data() + 20)) break;
    if (be32(frame.data()) == 1) {
      const unsigned char* page = frame.data() + 24;
      if (!pending.pageOne) pending.firstCommit = be32(page + 60);
      pending.pageOne = true;
      pending.id = be32(page + 68);
      pending.lastCommit = be32(page + 60);
    }
    if (be32(frame.data() + 4) != 0 && pending.pageOne) {  // a commit frame: what came before it counts
      if (!out.pageOne) out.firstCommit = pending.firstCommit;
      out.pageOne = true;
      out.id = pending.id;
      out.lastCommit = pending.lastCommit;
      pending = {};
    }
  }
  return out;
}

uint32_t freshId() {
  std::random_device rd;
  uint32_t id = 0;
  while (id == 0) id = static_cast<uint32_t>(rd());
  return id;
}

/// Moves `from` and its companions to `to` (same suffixes); the main file first.
bool moveSet(const std::string& from, const std::string& to, std::string& error) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec && fs::exists(from)) {
    error = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (!fs::exists(from + suffix, ec)) continue;
    fs::rename(from + suffix, to + suffix, ec);
    if (ec) Log::error("SettingsStore '" + from + "': could not move '" + from + suffix + "' aside: " + ec.message());
  }
  return true;
}

/// A free name `base`, `base-1`, ... (with no companions under it either).
std::string freeName(const std::string& base) {
  std::error_code ec;
  std::string target = base;
  for (int n = 1; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) target = base + "-" + std::to_string(n);
  return target;
}

/// `file:` URI of a path, for the read-only opens.
std::string fileUri(const std::string& path, const char* query) {
  std::string out = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out + "?" + query;
}

/// Reads every row of an open database.
bool readRows(sqlite3* db, Rows& rows) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &st, nullptr) != SQLITE_OK) return false;
  int code;
  while ((code = sqlite3_step(st)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    Value v;
    switch (sqlite3_column_type(st, 1)) {
      case SQLITE_INTEGER: v = static_cast<int64_t>(sqlite3_column_int64(st, 1)); break;
      case SQLITE_FLOAT: v = sqlite3_column_double(st, 1); break;
      case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        v = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
        break;
      }
      default: break;
    }
    rows[std::move(key)] = std::move(v);
  }
  sqlite3_finalize(st);
  return code == SQLITE_DONE;
}

class SqliteBackend final : public Backend {
 public:
  explicit SqliteBackend(std::string path) : path_(std::move(path)) {}
  ~SqliteBackend() override { close(); }

  /// Opens (creating when missing) and checks the file; `error` says why not.
  Failure open(std::string& error) {
    std::error_code ec;
    if (!fs::exists(path_, ec)) {
      if (fs::exists(path_ + "-wal", ec)) moveOrphanLog();
      if (Failure f = create(error); f != Failure::None) return f;
    } else if (fs::file_size(path_, ec) == 0 && !ec) {
      error = "empty: 0 bytes";
      return Failure::Damaged;
    }
    bool hotLog = fs::exists(path_ + "-wal", ec) && fs::file_size(path_ + "-wal", ec) > 0;
    if (hotLog) {
      // SQLite replays any valid log beside the file. One left by another database (a save restored or
      // synced without its own log) would write that database's pages into this one; one of this
      // store that does not continue this file (a backup restored beside the log of later play)
      // would undo the restore. The first page of every commit carries the store id and a commit
      // count: a log that continues the file starts at most one commit after it and reaches it.
      const MainHeader main = mainHeader(path_);
      const LogSummary log = summarizeLog(path_ + "-wal");
      const char* whose = nullptr;
      if (log.pageOne && log.id != main.id) whose = "belongs to another database";
      else if (log.pageOne && (log.firstCommit > main.commits + 1 || log.lastCommit < main.commits))
        whose = "does not continue this file (a copy of the save from another time)";
      if (whose) {
        if (!setLogAside("foreign", std::string("its write-ahead log ") + whose, error)) return Failure::Other;
        Log::error("SettingsStore '" + path_ + "': the write-ahead log beside it " + whose + "; it was moved aside and "
                   "the save is read as it was before that log");
        hotLog = false;
      }
    }
    Failure opened = openFile(path_, SQLITE_OPEN_READWRITE, error);
    if (opened == Failure::Damaged && hotLog) {
      // The file with its log replayed fails its check: the file alone may still be sound.
      close();
      const std::string withLog = error;
      std::string aside;
      if (!setLogAside("unreplayable", "its write-ahead log leaves it damaged", error, &aside)) return Failure::Other;
      opened = openFile(path_, SQLITE_OPEN_READWRITE, error);
      if (opened == Failure::None) {
        Log::error("SettingsStore '" + path_ + "': with its write-ahead log replayed the save failed its check (" +
                   withLog + "); the log was moved aside and the save is read as it was before that log");
      } else {
        // Damaged without it too: the log goes back, to be kept aside with its file.
        close();
        std::error_code ec;
        fs::rename(aside, path_ + "-wal", ec);
        if (opened == Failure::Damaged) error = withLog;
      }
    }
    if (opened != Failure::None) return opened;
    id_ = applicationId();
    if (id_ == 0) {
      // A file from before store ids: give it one, in the main file at once.
      id_ = freshId();
      setApplicationId(id_);
      exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    if (!prepareStatements(error)) return Failure::Damaged;
    commits_ = commitCount();
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return Failure::None;
  }

  bool loadRows(Rows& rows) { return readRows(db_, rows); }

  bool write(const std::string& key, const Value& value, std::string& error) override {
    return commit(error, [&] {
      StatementUse use(set_);
      int code = sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      if (code != SQLITE_OK) return code;
      if (auto* i = std::get_if<int64_t>(&value)) code = sqlite3_bind_int64(set_, 2, *i);
      else if (auto* d = std::get_if<double>(&value)) code = sqlite3_bind_double(set_, 2, *d);
      else if (auto* s = std::get_if<std::string>(&value))
        code = sqlite3_bind_text(set_, 2, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
      else code = sqlite3_bind_null(set_, 2);
      return code == SQLITE_OK ? sqlite3_step(set_) : code;
    });
  }

  bool erase(const std::string& key, std::string& error) override {
    return commit(error, [&] {
      StatementUse use(del_);
      int code = sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      return code == SQLITE_OK ? sqlite3_step(del_) : code;
    });
  }

  std::string integrityCheck() override {
    if (!db_) return "not open";
    std::string text;
    int code;
    if (!firstText("PRAGMA integrity_check", text, code)) return sqlite3_errmsg(db_);
    return text;
  }

  void close() {
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &set_, &del_, &touch_}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  /// Resets a statement (and its bindings) however the step ended, so it is ready for reuse.
  struct StatementUse {
    sqlite3_stmt* s;
    explicit StatementUse(sqlite3_stmt* st) : s(st) {}
    ~StatementUse() {
      sqlite3_reset(s);
      sqlite3_clear_bindings(s);
    }
  };

  int step(sqlite3_stmt* st) {
    StatementUse use(st);
    return sqlite3_step(st);
  }

  /// One transaction: the change, and the store id rewritten so that every commit carries page 1 with
  /// it (a log copied onto another store then always shows whose it is). A full disk gets one retry
  /// after the log is checkpointed and cut to nothing.
  template <class Change>
  bool commit(std::string& error, Change&& change) {
    if (!db_) {
      error = "the store is not open";
      return false;
    }
    for (int attempt = 0;; ++attempt) {
      int code = step(begin_);
      if (code == SQLITE_DONE) code = change();
      if (code == SQLITE_DONE) code = step(touch_);
      if (code == SQLITE_DONE || code == SQLITE_ROW) {
        const std::string count = "PRAGMA user_version=" + std::to_string(static_cast<int32_t>(commits_ + 1));
        code = exec(count.c_str()) == SQLITE_OK ? SQLITE_DONE : sqlite3_errcode(db_);
      }
      if (code == SQLITE_DONE || code == SQLITE_ROW) code = step(commit_);
      if (code == SQLITE_DONE) {
        ++commits_;
        return true;
      }
      const bool full = isFull(db_, code);
      error = full ? std::string("the disk is full (") + sqlite3_errmsg(db_) + ")" : sqlite3_errmsg(db_);
      if (!sqlite3_get_autocommit(db_)) step(rollback_);
      if (!full || attempt > 0) return false;
      exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
  }

  /// Moves the log (and its index) to a name SQLite never replays: `<file>-wal.<kind>-<time>`.
  bool setLogAside(const char* kind, const std::string& what, std::string& error, std::string* movedTo = nullptr) {
    const std::string target = freeName(path_ + "-wal." + kind + "-" + timestampForName());
    if (movedTo) *movedTo = target;
    std::string why;
    if (!moveSet(path_ + "-wal", target, why)) {
      error = what + " and could not be moved aside: " + why;
      return false;
    }
    std::error_code ec;
    fs::remove(path_ + "-shm", ec);
    return true;
  }

  void moveOrphanLog() {
    // A log with no database beside it belongs to no database this store could open.
    const std::string target = freeName(path_ + "-wal.orphan-" + timestampForName());
    std::error_code ec;
    fs::rename(path_ + "-wal", target, ec);
    fs::remove(path_ + "-shm", ec);
    Log::error("SettingsStore '" + path_ + "': a write-ahead log was left without its database; it was moved to '" +
               target + "'");
  }

  /// A new store is made under a temporary name and renamed into place once whole, so a kill while
  /// creating never leaves a half-made or empty settings.db that would read as the player's.
  Failure create(std::string& error) {
    const std::string tmp = path_ + ".new";
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(tmp + suffix, ec);
    Failure f = openFile(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (f == Failure::None) {
      setApplicationId(freshId());
      int code = exec("PRAGMA wal_checkpoint(TRUNCATE)");
      if (code != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
        f = classify(db_, code);
      }
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    close();
    if (f != Failure::None) {
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(tmp + suffix, ec);
      return f;
    }
    fs::rename(tmp, path_, ec);
    if (ec) {
      error = "cannot create the file: " + ec.message();
      return ec == std::errc::no_space_on_device ? Failure::Full : Failure::ReadOnly;
    }
    return Failure::None;
  }

  Failure fail(int code, std::string& error) {
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    Failure f = classify(db_, code);
    if (f == Failure::Full) error = "the disk is full (" + error + ")";
    return f;
  }

  int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

  bool firstText(const char* sql, std::string& out, int& code) {
    sqlite3_stmt* st = nullptr;
    code = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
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

  uint32_t applicationId() {
    std::string text;
    int code;
    return firstText("PRAGMA application_id", text, code) ? static_cast<uint32_t>(std::stoll(text)) : 0;
  }

  uint32_t commitCount() {
    std::string text;
    int code;
    return firstText("PRAGMA user_version", text, code) ? static_cast<uint32_t>(std::stoll(text)) : 0;
  }

  void setApplicationId(uint32_t id) {
    const std::string sql = "PRAGMA application_id=" + std::to_string(static_cast<int32_t>(id));
    exec(sql.c_str());
  }

  Failure openFile(const std::string& file, int flags, std::string& error) {
    close();
    // A link planted where the save should be is not followed.
    int code = sqlite3_open_v2(file.c_str(), &db_, flags | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (code != SQLITE_OK) return fail(code, error);
    // Until the file has proved sound (and its log its own), closing must not checkpoint the log into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another program holding the write lock: wait briefly rather than stall the frame.
    sqlite3_busy_timeout(db_, 250);
    sqlite3_extended_result_codes(db_, 1);
    std::string text;
    if (!firstText("PRAGMA integrity_check", text, code)) return fail(code, error);
    if (text != "ok") {
      for (char& ch : text)
        if (ch == '\n') ch = ' ';
      error = "integrity check: " + text;
      return Failure::Damaged;
    }
    if (!firstText("PRAGMA journal_mode=WAL", text, code)) return fail(code, error);
    if (text != "wal") {
      error = "journal mode stays '" + text + "'";
      return Failure::ReadOnly;
    }
    if ((code = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(code, error);
    if ((code = exec(kLogBounds)) != SQLITE_OK) return fail(code, error);
    if ((code = exec(kSchema)) != SQLITE_OK) return fail(code, error);
    return Failure::None;
  }

  bool prepareStatements(std::string& error) {
    const std::string touch = "PRAGMA application_id=" + std::to_string(static_cast<int32_t>(id_));
    auto prepare = [&](const char* sql, sqlite3_stmt** st) {
      return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr) == SQLITE_OK;
    };
    if (prepare("BEGIN IMMEDIATE", &begin_) && prepare("COMMIT", &commit_) && prepare("ROLLBACK", &rollback_) &&
        prepare("INSERT INTO settings (key, value) VALUES (?1, ?2) "
                "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                &set_) &&
        prepare("DELETE FROM settings WHERE key = ?1", &del_) && prepare(touch.c_str(), &touch_))
      return true;
    // A sound database whose settings table has another shape is of no use to us: keep it aside.
    error = sqlite3_errmsg(db_);
    return false;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt *begin_ = nullptr, *commit_ = nullptr, *rollback_ = nullptr;
  sqlite3_stmt *set_ = nullptr, *del_ = nullptr, *touch_ = nullptr;
  uint32_t id_ = 0;
  uint32_t commits_ = 0;  // commits this store has made, kept in its first page with each one
};

/// What can be read of a file that cannot be written: read-only, then as an unchanging file (no
/// lock, no shared memory: a read-only folder cannot hold them).
bool readOnly(const std::string& path, Rows& rows) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return true;  // nothing saved yet: nothing to lose
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* db = nullptr;
    const std::string uri = fileUri(path, query);
    bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
    if (ok) sqlite3_busy_timeout(db, 250);
    Rows read;
    ok = ok && readRows(db, read);
    sqlite3_close(db);
    if (ok) {
      rows = std::move(read);
      return true;
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<Backend> openSqlite(const std::string& path, OpenReport& report) {
  auto b = std::make_unique<SqliteBackend>(path);
  std::string error;
  Failure f = b->open(error);
  if (f == Failure::Damaged) {
    b->close();
    const std::string target = freeName(path + ".corrupt-" + timestampForName());
    std::string why;
    if (moveSet(path, target, why)) {
      report.movedAside = target;
      Log::error("SettingsStore '" + path + "': the file is damaged (" + error + "); it was moved to '" + target +
                 "' and a fresh store starts");
      f = b->open(error);
    } else {
      Log::error("SettingsStore '" + path + "': could not move the damaged file aside: " + why);
      f = Failure::Other;
    }
  }
  if (f == Failure::None && b->loadRows(report.rows)) {
    report.writable = report.readable = true;
    return b;
  }
  b->close();
  report.diskFull = f == Failure::Full;
  report.readOnly = f == Failure::ReadOnly;
  report.problem = error;
  std::error_code ec;
  report.foundSave = fs::exists(path, ec);
  // A save that cannot be written may still be read: the player keeps their coins for the session.
  report.readable = f != Failure::Damaged && readOnly(path, report.rows);
  return nullptr;
}

}  // namespace sky::store

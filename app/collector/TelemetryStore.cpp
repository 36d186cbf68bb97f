/*
 * Keeps batches of play events in one `events` table and reads them back in order, over SQLite or
 * PostgreSQL as the prefix of the address decides. Both sides insert a batch in one transaction,
 * let the table's primary key turn away rows already there, and count the rest as added. The
 * SQLite side has one connection behind one mutex, so its calls run one at a time. The PostgreSQL
 * side lends each call a connection of a bounded pool, and a connection taken must end in `give`
 * when all went well or in `drop` when anything threw.
 */
#include "app/collector/TelemetryStore.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

using nlohmann::json;

namespace skytoss {

namespace {

// The day an event belongs to: the date of its client time, in universal time.
std::string dayOf(const sky::StoredEvent& e) { return e.time.substr(0, 10); }

// ---- SQLite ---------------------------------------------------------------------------------------

class SqliteStore : public TelemetryStore {
 public:
  explicit SqliteStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle, which holds the message and must be closed;
      // it is null only when memory ran out. The text is copied before the close frees it.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw TelemetryStoreError("cannot open '" + path + "': " + why);
    }
    // Waits up to 5000 ms for another connection's lock; without this a second writer would make
    // the call fail at once.
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit, so a batch reported as stored survives a
    // power cut; NORMAL could lose the latest ones.
    exec("PRAGMA synchronous=FULL");
    // WITHOUT ROWID keeps the rows in key order, the very order `forEach` asks for.
    exec("CREATE TABLE IF NOT EXISTS events ("
         " install TEXT NOT NULL, seq INTEGER NOT NULL, session TEXT NOT NULL, client_time TEXT NOT NULL,"
         " day TEXT NOT NULL, received TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),"
         " event TEXT NOT NULL, build TEXT NOT NULL, build_commit TEXT NOT NULL, content TEXT NOT NULL,"
         " platform TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (install, seq)) WITHOUT ROWID");
    exec("CREATE INDEX IF NOT EXISTS events_day ON events (day, event)");
  }
  ~SqliteStore() override { sqlite3_close(db_); }

  Stored store(const sky::TelemetryBatch& batch) override {
    std::lock_guard lock(mutex_);
    // Takes the write lock up front, so waiting for another writer happens before any row goes in.
    // It stands outside the `try` because a failure here leaves no transaction to roll back.
    exec("BEGIN IMMEDIATE");
    Stored out;
    sqlite3_stmt* st = nullptr;
    try {
      if (sqlite3_prepare_v2(db_,
                             "INSERT OR IGNORE INTO events (install, seq, session, client_time, day, event, build,"
                             " build_commit, content, platform, data) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                             -1, &st, nullptr) != SQLITE_OK)
        fail("preparing the insert");
      for (const sky::StoredEvent& e : batch.events) {
        sqlite3_reset(st);
        const std::string day = dayOf(e);
        int i = 1;
        // The running index must follow the INSERT's column list: install is ?1, seq ?2 as an
        // integer, and the nine texts below ?3 to ?11.
        for (const std::string* text : {&e.install}) bind(st, i++, *text);
        sqlite3_bind_int64(st, i++, e.seq);
        for (const std::string* text : {&e.session, &e.time, &day, &e.event, &e.build, &e.commit, &e.content,
                                        &e.platform, &e.data})
          bind(st, i++, *text);
        if (sqlite3_step(st) != SQLITE_DONE) fail("inserting an event");
        // One change means a new row, zero means OR IGNORE skipped a known key: 10 events of which
        // 4 are stored already give added 6, duplicates 4.
        if (sqlite3_changes(db_) > 0) ++out.added;
        else ++out.duplicates;
      }
      sqlite3_finalize(st);
      // Nulled so that a failing COMMIT does not make the handler finalize it a second time;
      // finalizing null does nothing.
      st = nullptr;
      exec("COMMIT");
    } catch (...) {
      sqlite3_finalize(st);
      // The result is ignored: the exception in flight already carries the text of the first
      // error, which is the one to report.
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    return out;
  }

  // Holds the mutex for the whole scan, so `visit` must not call back into this store: the mutex
  // is not recursive.
  void forEach(const std::function<void(const sky::StoredEvent&)>& visit) override {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT install, seq, session, client_time, event, build, build_commit, content, platform,"
                           " data FROM events ORDER BY install, seq",
                           -1, &st, nullptr) != SQLITE_OK)
      fail("reading the events");
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      // The numbers follow the SELECT list. `day` is not read, being just the first ten characters
      // of client_time.
      sky::StoredEvent e{text(0), sqlite3_column_int64(st, 1), text(2), text(3), text(4),
                         text(5), text(6), text(7), text(8), text(9)};
      visit(e);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail("reading the events");
  }

  std::string kind() const override { return "sqlite"; }

 private:
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so `v` need not outlive the call.
  void bind(sqlite3_stmt* st, int i, const std::string& v) {
    sqlite3_bind_text(st, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  [[noreturn]] void fail(const std::string& what) { throw TelemetryStoreError(what + ": " + sqlite3_errmsg(db_)); }

  sqlite3* db_ = nullptr;
  // Needed besides FULLMUTEX: a transaction belongs to the connection, so two threads would
  // otherwise mix their rows in one transaction and read each other's change counts.
  std::mutex mutex_;
};

// ---- PostgreSQL -----------------------------------------------------------------------------------

struct Result {
  PGresult* r;
  explicit Result(PGresult* r) : r(r) {}
  ~Result() { PQclear(r); }
  ExecStatusType status() const { return PQresultStatus(r); }
};

class PostgresStore : public TelemetryStore {
 public:
  explicit PostgresStore(std::string dsn) : dsn_(std::move(dsn)) {
    PGconn* c = connect();
    // This first connection does not come through `take`, so it is counted by hand before `give`
    // puts it in the pool.
    open_ = 1;
    // PostgreSQL wants the partition column in a partitioned table's primary key, hence `day` in
    // it.
    const char* schema =
        "CREATE TABLE IF NOT EXISTS events ("
        " install text NOT NULL, seq bigint NOT NULL, session text NOT NULL, client_time timestamptz NOT NULL,"
        " day date NOT NULL, received timestamptz NOT NULL DEFAULT now(), event text NOT NULL,"
        " build text NOT NULL, build_commit text NOT NULL, content text NOT NULL, platform text NOT NULL,"
        " data jsonb NOT NULL, PRIMARY KEY (install, seq, day)) PARTITION BY RANGE (day)";
    Result r(PQexec(c, schema));
    // Two collectors starting together may both try; the one that loses finds the table made.
    if (r.status() != PGRES_COMMAND_OK && !exists(c, "events")) {
      const std::string why = PQerrorMessage(c);
      PQfinish(c);
      throw TelemetryStoreError("cannot make the events table: " + why);
    }
    give(c);
  }
  // Closes the idle connections only, so no call may still be running.
  ~PostgresStore() override {
    for (PGconn* c : idle_) PQfinish(c);
  }

  Stored store(const sky::TelemetryBatch& batch) override {
    std::set<std::string> days;
    json rows = json::array();
    for (const sky::StoredEvent& e : batch.events) {
      days.insert(dayOf(e));
      // Parsing `data` makes it a nested value rather than a quoted string in the jsonb column.
      // Bad JSON throws here, before a connection is taken.
      rows.push_back({{"install", e.install}, {"seq", e.seq}, {"session", e.session}, {"t", e.time},
                      {"day", dayOf(e)}, {"event", e.event}, {"build", e.build}, {"build_commit", e.commit},
                      {"content", e.content}, {"platform", e.platform}, {"data", json::parse(e.data)}});
    }
    PGconn* c = take();
    try {
      // PostgreSQL refuses a row that has no partition, and the whole batch with it, so these come
      // first.
      for (const std::string& day : days) ensurePartition(c, day);
      // The whole batch is one statement, so one transaction: committed when the answer comes.
      const std::string text = rows.dump();
      // The batch travels as one JSON parameter, so the statement stays the same for any number of
      // events.
      const char* values[] = {text.c_str()};
      Result r(PQexecParams(c,
                            "INSERT INTO events (install, seq, session, client_time, day, event, build, build_commit,"
                            " content, platform, data)"
                            " SELECT install, seq, session, t::timestamptz, day, event, build, build_commit, content,"
                            " platform, data FROM jsonb_to_recordset($1::jsonb) AS x(install text, seq bigint,"
                            " session text, t text, day date, event text, build text, build_commit text,"
                            " content text, platform text, data jsonb)"
                            " ON CONFLICT DO NOTHING",
                            1, nullptr, values, nullptr, nullptr, 0));
      if (r.status() != PGRES_COMMAND_OK) throw TelemetryStoreError(std::string("storing a batch: ") + PQerrorMessage(c));
      Stored out;
      // The command's row count leaves out conflicts: 10 events with 7 inserted give added 7,
      // duplicates 3.
      out.added = static_cast<size_t>(std::stoull(PQcmdTuples(r.r)));
      out.duplicates = batch.events.size() - out.added;
      give(c);
      return out;
    } catch (...) {
      drop(c);
      throw;
    }
  }

  void forEach(const std::function<void(const sky::StoredEvent&)>& visit) override {
    PGconn* c = take();
    try {
      // Single-row mode must be set right after sending, before the first result is fetched; rows
      // then arrive one by one instead of the whole table filling memory. `to_char` restores the
      // text form, such as 2024-05-01T10:20:30.123Z.
      if (!PQsendQueryParams(c,
                             "SELECT install, seq, session,"
                             " to_char(client_time AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), event,"
                             " build, build_commit, content, platform, data::text FROM events ORDER BY install, seq",
                             0, nullptr, nullptr, nullptr, nullptr, 0) ||
          !PQsetSingleRowMode(c))
        throw TelemetryStoreError(std::string("reading the events: ") + PQerrorMessage(c));
      std::string failure;
      // Results must be fetched until null before the connection can take another command, so an
      // error is remembered and thrown after the loop. If `visit` throws midway, `drop` closes the
      // connection with its unread rows.
      while (PGresult* raw = PQgetResult(c)) {
        Result r(raw);
        if (r.status() == PGRES_SINGLE_TUPLE) {
          auto text = [&](int i) { return std::string(PQgetvalue(r.r, 0, i)); };
          sky::StoredEvent e{text(0), std::stoll(text(1)), text(2), text(3), text(4),
                             text(5), text(6), text(7), text(8), text(9)};
          visit(e);
        } else if (r.status() != PGRES_TUPLES_OK) {
          failure = PQerrorMessage(c);
        }
      }
      if (!failure.empty()) throw TelemetryStoreError("reading the events: " + failure);
      give(c);
    } catch (...) {
      drop(c);
      throw;
    }
  }

  std::string kind() const override { return "postgresql"; }

 private:
  PGconn* connect() {
    PGconn* c = PQconnectdb(dsn_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      const std::string why = PQerrorMessage(c);
      PQfinish(c);
      throw TelemetryStoreError("cannot connect to PostgreSQL: " + why);
    }
    // Silences notices such as the one IF NOT EXISTS gives for a table already there.
    Result quiet(PQexec(c, "SET client_min_messages = warning"));
    return c;
  }
  static bool exists(PGconn* c, const std::string& table) {
    const char* values[] = {table.c_str()};
    // `to_regclass` gives NULL for an unknown name instead of an error; "t" is a true boolean in
    // text form.
    Result r(PQexecParams(c, "SELECT to_regclass($1) IS NOT NULL", 1, nullptr, values, nullptr, nullptr, 0));
    return r.status() == PGRES_TUPLES_OK && PQntuples(r.r) == 1 && std::string(PQgetvalue(r.r, 0, 0)) == "t";
  }
  // One partition per day, made on the first event of the day. Its name and bounds come from a date
  // the batch reader checked digit by digit, and are rebuilt from numbers here: nothing of a client's
  // text reaches the statement.
  void ensurePartition(PGconn* c, const std::string& day) {
    {
      std::lock_guard lock(mutex_);
      // The lock is not held during the database work below, so two threads may both try to make a
      // day's partition; the checks there allow for it.
      if (partitions_.count(day)) return;
    }
    int y = 0, m = 0, d = 0;
    if (std::sscanf(day.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) throw TelemetryStoreError("bad day '" + day + "'");
    char from[16], name[32];
    std::snprintf(from, sizeof from, "%04d-%02d-%02d", y, m, d);
    std::snprintf(name, sizeof name, "events_%04d%02d%02d", y, m, d);
    if (!exists(c, name)) {
      // The upper bound is exclusive and the database adds the day, so month ends come right:
      // 2024-02-28 runs to 2024-02-29, in events_20240228.
      const std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + name + " PARTITION OF events FOR VALUES FROM ('" +
                              from + "') TO (('" + from + "'::date + 1))";
      Result r(PQexec(c, sql.c_str()));
      // Another collector may have made it in the meantime.
      if (r.status() != PGRES_COMMAND_OK && !exists(c, name))
        throw TelemetryStoreError(std::string("making partition ") + name + ": " + PQerrorMessage(c));
    }
    std::lock_guard lock(mutex_);
    partitions_.insert(day);
  }
  // A connection of the pool: an idle one, a new one while fewer than `maxConnections` are open, or the
  // next one given back.
  PGconn* take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < maxConnections; });
    if (!idle_.empty()) {
      PGconn* c = idle_.back();
      idle_.pop_back();
      // A connection known to be broken is closed and uncounted, then replaced below within the
      // same slot.
      if (PQstatus(c) == CONNECTION_OK) return c;
      PQfinish(c);
      --open_;
    }
    // Counted before unlocking, so other threads cannot pass the limit while this one connects,
    // which may be slow and so runs unlocked.
    ++open_;
    lock.unlock();
    try {
      return connect();
    } catch (...) {
      lock.lock();
      // Returns the slot and wakes a waiter, which could otherwise sleep on although there is
      // room.
      --open_;
      freed_.notify_one();
      throw;
    }
  }
  void give(PGconn* c) {
    std::lock_guard lock(mutex_);
    idle_.push_back(c);
    freed_.notify_one();
  }
  // A connection that failed may be in any state: it goes.
  void drop(PGconn* c) {
    PQfinish(c);
    std::lock_guard lock(mutex_);
    --open_;
    freed_.notify_one();
  }

  static constexpr int maxConnections = 32;

  std::string dsn_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<PGconn*> idle_;
  // Connections idle, lent out or being made; `idle_` holds only the first kind.
  int open_ = 0;
  std::set<std::string> partitions_;
};

}  // namespace

std::unique_ptr<TelemetryStore> TelemetryStore::open(const std::string& dsn) {
  // `rfind` from position 0 tests the prefix alone; "sqlite:events.db" leaves "events.db" after
  // its 7 characters.
  if (dsn.rfind("sqlite:", 0) == 0) {
    const std::string path = dsn.substr(7);
    if (path.empty()) throw TelemetryStoreError("'sqlite:' needs a file path, such as sqlite:events.db");
    return std::make_unique<SqliteStore>(path);
  }
  if (dsn.rfind("postgresql://", 0) == 0 || dsn.rfind("postgres://", 0) == 0) return std::make_unique<PostgresStore>(dsn);
  throw TelemetryStoreError("a store is sqlite:PATH or postgresql://..., not '" + dsn + "'");
}

}  // namespace skytoss

/*
 * Keeps events in an SQLite outbox and posts them in batches to a collector, deleting them once it
 * has taken or refused them. record builds the data and calls State::keep, which stores the event
 * and wakes the worker; run takes a batch, posts it and passes the reply to answered. Where there
 * are no threads, a caller does the worker's part through takeBatch and batchAnswered. One mutex
 * guards the shared state, and the State helpers that touch it expect it held. A signal handler
 * leaves a crash file, which the next start with consent turns into an event.
 */
#include "platform/services/Telemetry.h"

#ifndef __EMSCRIPTEN__
#include <execinfo.h>
#endif
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "platform/core/Log.h"
#include "platform/services/WallClock.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace sky {

namespace {

TelemetryConfig& processConfigSlot() {
  static TelemetryConfig config;
  return config;
}

std::function<void(const std::string&)>& changeHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

// A session begins with the process: a second host of the same process goes on with it.
std::atomic<bool> processSessionBegun{false};

std::string randomHexId() {
  std::random_device device;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string id(32, '0');
  for (char& c : id) c = "0123456789abcdef"[digit(device)];
  return id;
}

json toJson(const TelemetryValue& v) {
  return std::visit([](const auto& x) { return json(x); }, v);
}

// One connection with its statements; every call holds the state's mutex.
class Outbox {
 public:
  // SQLite's own locking is off (NOMUTEX) because the state's mutex already lets in one thread at
  // a time. A failed open can still leave a handle, hence the close().
  bool open(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      Log::error("Telemetry '" + path + "': cannot open: " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
      close();
      return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // WAL with synchronous=FULL syncs the log at each commit, so an event survives a power cut
    // once COMMIT has returned.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("CREATE TABLE IF NOT EXISTS outbox (seq INTEGER PRIMARY KEY, body TEXT NOT NULL)") ||
        !exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)")) {
      Log::error("Telemetry '" + path + "': cannot set up: " + sqlite3_errmsg(db_));
      close();
      return false;
    }
    return true;
  }
  void close() {
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }
  ~Outbox() { close(); }
  bool isOpen() const { return db_ != nullptr; }

  bool exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  const char* error() const { return db_ ? sqlite3_errmsg(db_) : "not open"; }

  std::string meta(const std::string& key, const std::string& fallback) {
    Statement s(db_, "SELECT value FROM meta WHERE key = ?1");
    s.text(1, key);
    return s.step() == SQLITE_ROW ? s.columnText(0) : fallback;
  }
  bool setMeta(const std::string& key, const std::string& value) {
    Statement s(db_, "INSERT INTO meta (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
    s.text(1, key);
    s.text(2, value);
    return s.step() == SQLITE_DONE;
  }
  bool insert(int64_t seq, const std::string& body) {
    Statement s(db_, "INSERT INTO outbox (seq, body) VALUES (?1, ?2)");
    s.integer(1, seq);
    s.text(2, body);
    return s.step() == SQLITE_DONE;
  }
  int64_t count() {
    Statement s(db_, "SELECT count(*) FROM outbox");
    return s.step() == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
  }
  // Drops the `n` oldest events.
  bool dropOldest(int64_t n) {
    Statement s(db_, "DELETE FROM outbox WHERE seq IN (SELECT seq FROM outbox ORDER BY seq LIMIT ?1)");
    s.integer(1, n);
    return s.step() == SQLITE_DONE;
  }
  // The oldest events, within the batch limits (always at least one).
  std::vector<std::pair<int64_t, std::string>> oldest(size_t most, size_t bytes) {
    std::vector<std::pair<int64_t, std::string>> out;
    Statement s(db_, "SELECT seq, body FROM outbox ORDER BY seq LIMIT ?1");
    s.integer(1, static_cast<int64_t>(most));
    size_t total = 0;
    while (s.step() == SQLITE_ROW) {
      std::string body = s.columnText(1);
      // The extra 1 is the comma batch() adds. With a limit of 1000, bodies of 600 and 500 give
      // 601, then 1102, so only the first goes; an oversized first event goes alone rather than
      // blocking the queue.
      if (!out.empty() && total + body.size() + 1 > bytes) break;
      total += body.size() + 1;
      out.emplace_back(sqlite3_column_int64(s.get(), 0), std::move(body));
    }
    return out;
  }
  // Batches are cut from the low end and new events take higher numbers, so everything up to the
  // batch's last seq was in that batch or is already gone.
  bool deleteUpTo(int64_t seq) {
    Statement s(db_, "DELETE FROM outbox WHERE seq <= ?1");
    s.integer(1, seq);
    return s.step() == SQLITE_DONE;
  }

 private:
  class Statement {
   public:
    // A failed prepare leaves st_ null; step then reports SQLITE_ERROR, so callers need only check
    // the step.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    void text(int i, const std::string& v) { sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    void integer(int i, int64_t v) { sqlite3_bind_int64(st_, i, v); }
    int step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
    std::string columnText(int i) {
      const unsigned char* t = sqlite3_column_text(st_, i);
      return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st_, i))) : "";
    }
    sqlite3_stmt* get() { return st_; }

   private:
    sqlite3_stmt* st_ = nullptr;
  };
  sqlite3* db_ = nullptr;
};

// ---- the crash file: written from a signal handler, so only with calls safe there -------------------

char crashPath[4096];
// Indexed by signal number, so each entry of fatalSignals must stay below 32.
struct sigaction previousActions[32];
const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Fills the buffer from its end, since printf may not be used in a signal handler: 11 lands in the
// last two bytes and n = 2 is written from there.
void writeNumber(int fd, int v) {
  char buf[16];
  int n = 0;
  unsigned u = v < 0 ? 0u : static_cast<unsigned>(v);
  do buf[sizeof buf - 1 - n++] = static_cast<char>('0' + u % 10); while ((u /= 10) && n < 15);
  (void)!::write(fd, buf + sizeof buf - n, static_cast<size_t>(n));
}

// Writes "signal N" and the stack frames, the format takeCrash reads, then hands the signal on. It
// relies on installCrashReporter having filled crashPath, because no path can be put together
// here.
void onFatalSignal(int sig, siginfo_t* info, void* context) {
  const int fd = ::open(crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) {
    (void)!::write(fd, "signal ", 7);
    writeNumber(fd, sig);
    (void)!::write(fd, "\n", 1);
#ifndef __EMSCRIPTEN__
    void* frames[24];
    const int n = ::backtrace(frames, 24);
    ::backtrace_symbols_fd(frames, n, fd);
#endif
    ::close(fd);
  }
  // Whoever handled the signal before goes on as if this one were not there.
  struct sigaction& before = previousActions[sig];
  ::sigaction(sig, &before, nullptr);
  // SA_SIGINFO decides which of the two handler members is valid. With no earlier handler, raise
  // delivers the signal again under the restored action, so by default the process still dies of
  // it.
  if (before.sa_flags & SA_SIGINFO) {
    if (before.sa_sigaction) before.sa_sigaction(sig, info, context);
  } else if (before.sa_handler != SIG_IGN && before.sa_handler != SIG_DFL && before.sa_handler) {
    before.sa_handler(sig);
  } else {
    ::raise(sig);
  }
}

// The crash the last run left, as an event's data; the file goes once read.
std::vector<TelemetryField> takeCrash(const std::string& dataDir) {
  const fs::path file = fs::path(dataDir) / Telemetry::crashFileName;
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  std::ifstream in(file);
  std::string first, line, frames;
  std::getline(in, first);
  // Frames as "module(function+offset)" only: the loaded addresses say nothing on another machine.
  while (std::getline(in, line) && frames.size() < 400) {
    // "/opt/app/game(main+0x1c) [0x4005d0]" loses its bracket and folder and becomes
    // "game(main+0x1c) ".
    std::string frame = line.substr(0, line.find('['));
    const size_t slash = frame.rfind('/', frame.find('('));
    if (slash != std::string::npos) frame = frame.substr(slash + 1);
    for (char& c : frame)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    frames += (frames.empty() ? "" : " | ") + frame;
  }
  in.close();
  fs::remove(file, ec);
  int sig = 0;
  if (first.rfind("signal ", 0) == 0) sig = std::atoi(first.c_str() + 7);
  // The newest replay kept in the data folder is the crashed session's.
  std::string replay;
  fs::file_time_type newest = fs::file_time_type::min();
  for (const auto& entry : fs::directory_iterator(fs::path(dataDir) / "replays", ec))
    if (entry.is_regular_file(ec) && entry.last_write_time(ec) >= newest) {
      newest = entry.last_write_time(ec);
      replay = entry.path().filename().string();
    }
  std::string label;
  for (char c : replay)
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-') label += c;
  std::vector<TelemetryField> data{{"signal", int64_t{sig}}, {"frames", frames.substr(0, 500)}};
  if (!label.empty()) data.push_back({"replay", label.substr(0, 64)});
  return data;
}

}  // namespace

// Call once per process: a second call would record onFatalSignal as its own predecessor.
void Telemetry::installCrashReporter(const std::string& dataDir) {
  const std::string path = (fs::path(dataDir) / crashFileName).string();
  if (path.size() >= sizeof crashPath) return;
  std::snprintf(crashPath, sizeof crashPath, "%s", path.c_str());
#ifndef __EMSCRIPTEN__
  void* warm[2];
  ::backtrace(warm, 2);  // loads the unwinder now, not inside the handler
#endif
  for (int sig : fatalSignals) {
    struct sigaction action{};
    action.sa_sigaction = onFatalSignal;
    // SA_RESETHAND lets a second fault of the same kind inside the handler end the process instead
    // of looping; SA_NODEFER lets the handler's own raise take effect at once.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, &previousActions[sig]);
  }
}

// Held through a pointer so the worker's reference stays valid. config, path, clock and install no
// longer change after the constructor, which is why they may be read without the mutex.
struct Telemetry::State {
  TelemetryConfig config;
  std::string path;
  std::string contentHash;
  const WallClock* clock = nullptr;
  // Also read and changed under the mutex, although it stands above it.
  bool consent = true;

  mutable std::mutex mutex;  // the outbox and the fields below
  std::condition_variable wake;
  Outbox outbox;
  std::string install;
  std::string session;
  // Saved along with each event, so numbering goes on across runs even when the outbox is empty.
  int64_t nextSeq = 1;
  int64_t sessionStartMs = 0;
  int64_t lastMs = 0;
  int64_t dropped = 0;
  size_t pending = 0;
  uint64_t acked = 0;
  uint64_t failures = 0;  // attempts that failed, for flush
  bool stop = false;
  // Tells the idle worker there is something to look at; set under the mutex, so a wake before the
  // wait is not lost.
  bool kick = false;
  std::thread worker;

  int64_t nowMs() const {
    using namespace std::chrono;
    const auto t = clock ? clock->nowUniversal() : WallClock::Universal(system_clock::now().time_since_epoch());
    return duration_cast<milliseconds>(t.time_since_epoch()).count();
  }
  bool active() const { return outbox.isOpen() && consent; }

  // Called with the mutex held.
  void keep(const std::string& event, const json& data, int64_t ms) {
    // The build, commit and content are fixed into the text now, so an event sent later by a newer
    // build still names its own.
    json e{{"seq", nextSeq}, {"session", session}, {"t", telemetryTimeText(ms)}, {"event", event},
           {"build", config.build}, {"commit", config.commit}, {"content", contentHash},
           {"platform", config.platform}, {"data", data}};
    const std::string body = e.dump(-1, ' ', false, json::error_handler_t::replace);
    // One transaction holds the event, the next number and the session's times, so a crash cannot
    // leave a stored event whose number is given out again.
    if (!outbox.exec("BEGIN IMMEDIATE")) {
      Log::error(std::string("Telemetry: cannot keep an event: ") + outbox.error());
      return;
    }
    bool ok = true;
    if (static_cast<int64_t>(pending) >= static_cast<int64_t>(config.outboxLimit)) {
      // Makes room for one more: with a limit of 1000, 1000 pending drops 1 and 1005 drops 6.
      const int64_t n = static_cast<int64_t>(pending) - static_cast<int64_t>(config.outboxLimit) + 1;
      ok = outbox.dropOldest(n) && outbox.setMeta("dropped", std::to_string(dropped + n));
      if (ok) dropped += n, pending -= static_cast<size_t>(n);
    }
    ok = ok && outbox.insert(nextSeq, body) && outbox.setMeta("next_seq", std::to_string(nextSeq + 1)) &&
         outbox.setMeta("session", session) && outbox.setMeta("session_start", std::to_string(sessionStartMs)) &&
         outbox.setMeta("last", std::to_string(ms));
    if (!ok || !outbox.exec("COMMIT")) {
      Log::error(std::string("Telemetry: cannot keep an event: ") + outbox.error());
      outbox.exec("ROLLBACK");
      // A full disk: make room from the oldest, so the newest still find a place next time.
      if (pending > 0 && outbox.exec("BEGIN IMMEDIATE")) {
        // A tenth goes, at least one: 500 pending gives 50, 5 gives 1. The event at hand is not
        // kept, and the next one takes its number.
        const int64_t n = std::max<int64_t>(1, static_cast<int64_t>(pending) / 10);
        if (outbox.dropOldest(n) && outbox.setMeta("dropped", std::to_string(dropped + n)) && outbox.exec("COMMIT"))
          dropped += n, pending -= static_cast<size_t>(n);
        else
          outbox.exec("ROLLBACK");
      }
      return;
    }
    ++nextSeq;
    ++pending;
    lastMs = ms;
    kick = true;
    changed();
    wake.notify_all();
  }

  // The hook runs with the mutex held, so it must not call a locking method of the same Telemetry,
  // which would deadlock.
  void changed() const {
    if (changeHook()) changeHook()(path);
  }

  // The oldest events as one batch (mutex held); empty when none.
  std::string batch(size_t bytes, int64_t& last) {
    std::vector<std::pair<int64_t, std::string>> rows = outbox.oldest(TelemetryLimits::maxEvents, bytes);
    if (rows.empty()) {
      // The count is put right here; otherwise the worker would find pending above zero and loop
      // without sleeping.
      pending = 0;
      return {};
    }
    std::string body = "{\"v\":" + std::to_string(telemetrySchemaVersion) + ",\"install\":\"" + install + "\",\"events\":[";
    for (size_t i = 0; i < rows.size(); ++i) body += (i ? "," : "") + rows[i].second;
    body += "]}";
    last = rows.back().first;
    return body;
  }

  // What the collector said to the batch up to `last` (mutex held).
  void answered(int64_t last, int status, const std::string& answer) {
    if (status >= 200 && status < 300) {
      const size_t before = pending;
      if (outbox.deleteUpTo(last)) {
        pending = static_cast<size_t>(outbox.count());
        // pending also counts events added during the post: 10 before and 3 left means 7
        // acknowledged.
        acked += before > pending ? before - pending : 0;
        changed();
      }
      if (dropped > 0 && pending < config.outboxLimit / 2) {
        // The gap is said once, when there is room again.
        const int64_t n = dropped;
        if (outbox.setMeta("dropped", "0")) {
          dropped = 0;
          keep("outbox_dropped", json{{"count", n}}, nowMs());
        }
      }
      return;
    }
    ++failures;
    if (status == 400 || status == 413) {
      // A batch the collector will never take would stop every later one: it goes, and says so.
      const size_t before = pending;
      if (outbox.deleteUpTo(last)) {
        pending = static_cast<size_t>(outbox.count());
        changed();
      }
      Log::error("Telemetry: the collector refused " + std::to_string(before - pending) + " events: " + answer.substr(0, 300));
    }
  }

  // Starts a session at `ms`, ending the one before (its end is the time of its last event).
  void beginSession(int64_t ms) {
    // Written while session still holds the old id. A start at 10000 ms and a last event at 72500
    // ms give 62.5 seconds.
    if (!session.empty())
      keep("session_end", json{{"seconds", static_cast<double>(std::max<int64_t>(0, lastMs - sessionStartMs)) / 1000.0}},
           std::max(lastMs, sessionStartMs));
    session = randomHexId();
    sessionStartMs = ms;
    keep("session_start", json::object(), ms);
  }

  void run() {
    std::mt19937_64 jitter(std::random_device{}());
    double backoff = 0.0;
    std::unique_lock lock(mutex);
    while (!stop) {
      if (pending == 0 || !consent) {
        wake.wait(lock, [&] { return stop || kick; });
        kick = false;
        continue;
      }
      int64_t last = 0;
      const std::string body = batch(TelemetryLimits::maxBodyBytes - 200, last);
      if (body.empty()) continue;
      const std::string url = config.endpoint + "/v1/events";
      // The post runs unlocked, so record does not wait for the network. Events may be added,
      // dropped or wiped meanwhile; answered goes by sequence number and counts the rows afresh.
      lock.unlock();
      std::string answer;
      const int status = postTelemetryBatch(url, gzipText(body), answer, 10000);
      lock.lock();
      answered(last, status, answer);
      wake.notify_all();
      // Taken or refused, the batch is finished with, so the next follows at once; only success
      // resets the delay.
      if ((status >= 200 && status < 300) || status == 400 || status == 413) {
        if (status >= 200 && status < 300) backoff = 0.0;
        continue;
      }
      // No answer, too many requests or a server fault: try again later, spread out.
      backoff = backoff == 0.0 ? 0.25 : std::min(backoff * 2.0, 30.0);
      // The delay doubles from 0.25 to at most 30 seconds: a third failure in a row gives 1, and
      // the wait falls between 0.5 and 1. Only stop cuts it short, not new events or flush.
      const double wait = std::uniform_real_distribution<double>(backoff / 2.0, backoff)(jitter);
      wake.wait_for(lock, std::chrono::duration<double>(wait), [&] { return stop; });
    }
  }
};

void Telemetry::configureProcess(TelemetryConfig config) { processConfigSlot() = std::move(config); }
const TelemetryConfig& Telemetry::processConfig() { return processConfigSlot(); }

// Each early return leaves a switched-off object: no open outbox and no worker, so record does
// nothing.
Telemetry::Telemetry(const std::string& dataDir, const std::string& contentDir, const WallClock* clock,
                     TelemetryConfig config)
    : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.config = std::move(config);
  s.clock = clock;
  if (!s.config.enabled) return;
  if (s.config.endpoint.empty() && !contentDir.empty()) {
    std::ifstream in(fs::path(contentDir) / "telemetry.json");
    if (in) {
      json j = json::parse(in, nullptr, false);
      if (j.is_object() && j.contains("endpoint") && j["endpoint"].is_string())
        s.config.endpoint = j["endpoint"].get<std::string>();
      else
        Log::warning("Telemetry: '" + (fs::path(contentDir) / "telemetry.json").string() + "' gives no endpoint");
    }
  }
  while (!s.config.endpoint.empty() && s.config.endpoint.back() == '/') s.config.endpoint.pop_back();
  if (s.config.endpoint.empty()) return;
  // The content the events were played on: the scene list and the catalogue decide what players see.
  uint64_t hash = 1469598103934665603ULL;
  // Both files run through one hash in this order, and an absent file adds nothing, so equal
  // content gives the same 16 digits everywhere.
  for (const char* part : {"scenes.json", "catalogue/upgrades.json"}) {
    std::ifstream in(fs::path(contentDir) / part, std::ios::binary);
    for (char c; in.get(c);) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  s.contentHash = hex;

  std::error_code ec;
  fs::create_directories(dataDir, ec);
  s.path = (fs::path(dataDir) / fileName).string();
  // Held to the end of the constructor: keep needs it, and the worker started below cannot look at
  // the state before it is complete.
  std::lock_guard lock(s.mutex);
  if (!s.outbox.open(s.path)) return;
  s.consent = s.outbox.meta("consent", "1") == "1";
  s.install = s.outbox.meta("install", "");
  if (s.install.empty()) {
    s.install = randomHexId();
    // An id that cannot be stored would be a different one at each start, so nothing is collected
    // under it.
    if (!s.outbox.setMeta("install", s.install)) {
      Log::error(std::string("Telemetry: cannot keep the install id: ") + s.outbox.error());
      s.outbox.close();
      return;
    }
  }
  s.nextSeq = std::max<int64_t>(1, std::stoll(s.outbox.meta("next_seq", "1")));
  s.session = s.outbox.meta("session", "");
  s.sessionStartMs = std::stoll(s.outbox.meta("session_start", "0"));
  s.lastMs = std::stoll(s.outbox.meta("last", "0"));
  s.dropped = std::stoll(s.outbox.meta("dropped", "0"));
  s.pending = static_cast<size_t>(s.outbox.count());
  if (s.consent) {
    const int64_t now = s.nowMs();
    // The exchange comes first so that it always runs: the first host of a process begins a
    // session, a later one only when none is stored or the last event is too old.
    if (!processSessionBegun.exchange(true) || s.session.empty() || now - s.lastMs > sessionGapMs) s.beginSession(now);
    // Read only with consent. The event comes after beginSession, so it carries the current
    // session's id although the crash belongs to an earlier run.
    const std::vector<TelemetryField> crash = takeCrash(dataDir);
    if (!crash.empty()) {
      json d = json::object();
      for (const TelemetryField& f : crash) d[f.name] = toJson(f.value);
      s.keep("crash", d, now);
    }
  }
#ifndef __EMSCRIPTEN__
  // The web page has no threads: it takes the batches itself (takeBatch / batchAnswered).
  s.worker = std::thread([&s] { s.run(); });
#endif
}

Telemetry::~Telemetry() {
  State& s = *state_;
  if (!s.worker.joinable()) return;
  // A last chance to send, short, and none when the collector cannot be reached: the outbox keeps the
  // rest for the next start.
  {
    std::unique_lock lock(s.mutex);
    // Remembered so that the first failed attempt from here on ends the wait before the two
    // seconds are up.
    const uint64_t failed = s.failures;
    s.kick = true;
    s.wake.notify_all();
    s.wake.wait_for(lock, std::chrono::seconds(2), [&] { return s.pending == 0 || !s.consent || s.failures != failed; });
  }
  {
    std::lock_guard lock(s.mutex);
    // Set under the mutex, or the worker could test it, miss the notify and sleep on. The join
    // must come before state_ goes, as run uses it.
    s.stop = true;
  }
  s.wake.notify_all();
  s.worker.join();
}

bool Telemetry::active() const {
  std::lock_guard lock(state_->mutex);
  return state_->active();
}

void Telemetry::record(const std::string& event, const std::vector<TelemetryField>& data) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (!s.active()) return;
  const int64_t now = s.nowMs();
  if (now - s.lastMs > sessionGapMs) s.beginSession(now);
  json d = json::object();
  for (const TelemetryField& f : data) d[f.name] = toJson(f.value);
  s.keep(event, d, now);
}

void Telemetry::setPlayerConsent(bool on) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (!s.outbox.isOpen() || on == s.consent) return;
  s.consent = on;
  if (!on) {
    // Nothing kept: the unsent events go with the choice.
    if (!s.outbox.exec("BEGIN IMMEDIATE") || !s.outbox.exec("DELETE FROM outbox") || !s.outbox.setMeta("consent", "0") ||
        !s.outbox.setMeta("session", "") ||
        !s.outbox.exec("COMMIT")) {
      Log::error(std::string("Telemetry: cannot keep the player's choice: ") + s.outbox.error());
      s.outbox.exec("ROLLBACK");
    }
    // Counted rather than set to 0, because a rolled-back deletion leaves the events there.
    s.pending = static_cast<size_t>(s.outbox.count());
    // With the id cleared, a later beginSession writes no session_end for the withdrawn session.
    s.session.clear();
  } else {
    if (!s.outbox.setMeta("consent", "1")) Log::error(std::string("Telemetry: cannot keep the player's choice: ") + s.outbox.error());
    s.beginSession(s.nowMs());
  }
  s.wake.notify_all();
}

bool Telemetry::playerConsent() const {
  std::lock_guard lock(state_->mutex);
  return state_->consent;
}

// True when the outbox is empty or consent is withdrawn, false on a timeout. Without a worker it
// only reports the present state.
bool Telemetry::flush(double seconds) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  if (!s.worker.joinable()) return s.pending == 0;
  s.kick = true;
  s.wake.notify_all();
  return s.wake.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return s.pending == 0 || !s.consent; });
}

size_t Telemetry::pending() const {
  std::lock_guard lock(state_->mutex);
  return state_->pending;
}

uint64_t Telemetry::acknowledged() const {
  std::lock_guard lock(state_->mutex);
  return state_->acked;
}

// Returned by reference without the lock, because the id is set in the constructor and stays.
const std::string& Telemetry::installId() const { return state_->install; }

std::string Telemetry::sessionId() const {
  std::lock_guard lock(state_->mutex);
  return state_->session;
}

const std::string& Telemetry::endpoint() const { return state_->config.endpoint; }

// For a caller that posts by itself. The events stay until batchAnswered gets the same lastSeq, so
// a second call before that returns them again.
std::string Telemetry::takeBatch(size_t maxBytes, int64_t& lastSeq) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  lastSeq = 0;
  if (!s.active() || s.pending == 0) return {};
  return s.batch(maxBytes > 200 ? maxBytes - 200 : 1, lastSeq);
}

void Telemetry::batchAnswered(int64_t lastSeq, int status, const std::string& answer) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (!s.outbox.isOpen() || lastSeq < 1) return;
  s.answered(lastSeq, status, answer);
  s.wake.notify_all();
}

// One hook serves the whole process and has no lock of its own, so set it before other threads
// run.
void Telemetry::setChangeHook(std::function<void(const std::string& path)> hook) { changeHook() = std::move(hook); }

}  // namespace sky

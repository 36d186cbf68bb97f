// Load on the telemetry collector: 1,000 clients post gzipped batches through the game's own upload code
// to one collector on a throwaway PostgreSQL server (SKYTOSS_LOAD_STORE=sqlite: an SQLite file instead).
// Reports events per second, acknowledgement latency, and events lost or doubled (both must be 0).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "app/collector/TelemetryStore.h"
#include "platform/services/Telemetry.h"
#include "platform/services/TelemetryEvent.h"

namespace fs = std::filesystem;

namespace {

// Unset and empty both give the fallback, while text that is not a number gives 0 through atoi. An
// explicit 0 therefore differs from no setting, which is how SKYTOSS_LOAD_RATE=0 turns pacing off.
int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// Each digit takes one draw from the caller's generator, so a fixed seed gives the same id on
// every run.
std::string hexId(std::mt19937_64& rng) {
  std::string id(32, '0');
  for (char& c : id) c = "0123456789abcdef"[rng() % 16];
  return id;
}

// A file that cannot be opened reads as an empty string, so the log can be polled before the
// collector has created it.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Prepares the store, forks the collector on it, learns its port from its log, lets one thread per
// client post its batches, then reads the store back and compares it with what was sent.
void collectorLoad(benchmark::State& state) {
  const int clients = envInt("SKYTOSS_LOAD_CLIENTS", 1000);
  const int batches = envInt("SKYTOSS_LOAD_BATCHES", 10);
  const int perBatch = envInt("SKYTOSS_LOAD_EVENTS", 50);
  // Events a second the clients offer together, each client a batch at a steady pace from a random
  // start; 0: every client as fast as its answers come (the collector's capacity, with queueing).
  const double rate = envInt("SKYTOSS_LOAD_RATE", 25000);
  const bool sqlite = std::string(std::getenv("SKYTOSS_LOAD_STORE") ? std::getenv("SKYTOSS_LOAD_STORE") : "") == "sqlite";
  // The process id keeps runs going on at the same time apart; the removal below clears leftovers
  // of an earlier process that had the same id.
  const fs::path dir = fs::path(SKYTOSS_BUILD_DIR) / ("telemetry-load-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string script = std::string(SKYTOSS_SOURCE_DIR) + "/scripts/pg-test-server";
  std::string dsn = "sqlite:" + (dir / "events.db").string();
  if (!sqlite) {
    // The script's first output line is the store's address. pclose waits for the script to end,
    // and a non-zero exit counts as a failed start even when a line was printed.
    std::FILE* p = ::popen(("'" + script + "' start '" + (dir / "pg").string() + "'").c_str(), "r");
    char line[1024] = {0};
    if (!p || !std::fgets(line, sizeof line, p) || ::pclose(p) != 0) {
      state.SkipWithError("the PostgreSQL server did not start");
      return;
    }
    // fgets keeps the newline, which must not become part of the address.
    dsn = std::string(line).substr(0, std::string(line).find('\n'));
  }
  const fs::path log = dir / "collector.log";
  const pid_t collector = ::fork();
  // The child's stdout and stderr both go to the log, where the parent looks for the port. execl
  // returns only on failure; _Exit then ends the child without running the exit handlers or
  // flushing the stdio buffers it inherited from the benchmark.
  if (collector == 0) {
    std::FILE* f = std::fopen(log.c_str(), "w");
    ::dup2(::fileno(f), 1);
    ::dup2(::fileno(f), 2);
    const std::string threads = std::to_string(clients + 64);
    // The per-install limit is not what is measured here.
    ::execl(SKYTOSS_PROGRAM, SKYTOSS_PROGRAM, "collect", "--listen", "127.0.0.1:0", "--store", dsn.c_str(), "--threads",
            threads.c_str(), "--rate", "100000", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int port = 0;
  // Listening on port 0 lets the system choose a free one, so the log is the only place to learn
  // it. The sleeps add up to about 30 s at most. The 24 is the length of the searched text; if no
  // digits follow it yet, atoi gives 0 and the loop reads again.
  for (int i = 0; i < 3000 && port == 0; ++i) {
    const std::string text = slurp(log);
    const size_t at = text.find("Collecting on 127.0.0.1:");
    if (at != std::string::npos) port = std::atoi(text.c_str() + at + 24);
    else std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The collector is stopped and waited for before its database server, so it does not lose the
  // store while still running.
  auto stopAll = [&] {
    ::kill(collector, SIGTERM);
    ::waitpid(collector, nullptr, 0);
    if (!sqlite) (void)std::system(("'" + script + "' stop '" + (dir / "pg").string() + "'").c_str());
  };
  if (port == 0) {
    state.SkipWithError("the collector did not start");
    stopAll();
    return;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/v1/events";

  std::atomic<int64_t> retries{0};
  std::mutex latencyMutex;
  std::vector<double> latencies;
  std::vector<double> later;  // on a connection already open
  std::vector<std::string> installs(static_cast<size_t>(clients));
  double seconds = 0;
  for (auto _ : state) {
    // Taken before the threads exist: their creation counts in the measured time, and every
    // client's schedule starts from this same moment.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        // Seeded by client number, so ids differ between clients but repeat from run to run; the
        // fresh store of each run makes that harmless.
        std::mt19937_64 rng(static_cast<uint64_t>(c) * 7919 + 1);
        const std::string install = hexId(rng);
        const std::string session = hexId(rng);
        installs[static_cast<size_t>(c)] = install;
        // Latencies gather here without a lock and are merged once at the end, so clients do not
        // contend for the mutex while being timed.
        std::vector<double> mine;
        std::vector<size_t> firstOfClient;
        int64_t seq = 0;
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count();
        // Seconds between one client's batches: 1000 clients x 50 events / 25000 a second = 2 s.
        // The first is due at a random point within that interval, which spreads the clients out.
        const double interval = rate > 0 ? static_cast<double>(clients) * perBatch / rate : 0.0;
        auto due = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(interval * static_cast<double>(rng() % 1000) / 1000.0));
        for (int b = 0; b < batches; ++b) {
          if (interval > 0) {
            std::this_thread::sleep_until(due);
            // Counted from the previous due time, not from now: a client held up by a slow answer
            // sends its next batches without sleeping until it has caught up, which keeps the
            // offered rate.
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(interval));
          }
          std::string body = "{\"v\":1,\"install\":\"" + install + "\",\"events\":[";
          for (int e = 0; e < perBatch; ++e) {
            ++seq;
            body += (e ? "," : "");
            body += "{\"seq\":" + std::to_string(seq) + ",\"session\":\"" + session + "\",\"t\":\"" +
                    sky::telemetryTimeText(now - 60000 + seq) +
                    "\",\"event\":\"coins_earned\",\"build\":\"0.1.0\",\"commit\":\"bench\",\"content\":\"00ff\","
                    "\"platform\":\"Linux-x86_64\",\"data\":{\"source\":\"reward\",\"amount\":" + std::to_string(seq) + "}}";
          }
          body += "]}";
          // Compressed once, outside the timed part, and every retry sends the same bytes with the
          // same sequence numbers.
          const std::string gz = sky::gzipText(body);
          // Sent again until acknowledged, as the game does: the collector keeps each event once.
          for (int attempt = 0;; ++attempt) {
            std::string answer;
            // Restarted for each attempt, so a latency covers only the request that was
            // acknowledged; failed attempts and their pauses show in `retries` alone.
            const auto t0 = std::chrono::steady_clock::now();
            const int status = sky::postTelemetryBatch(url, gz, answer, 30000);
            const auto t1 = std::chrono::steady_clock::now();
            if (status == 200) {
              mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
              if (b == 0) firstOfClient.push_back(mine.size() - 1);
              break;
            }
            ++retries;
            // A random 20 to 69 ms, so that refused clients do not all return together.
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + static_cast<int>(rng() % 50)));
          }
        }
        std::lock_guard lock(latencyMutex);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
        for (size_t i = 0; i < mine.size(); ++i)
          if (std::find(firstOfClient.begin(), firstOfClient.end(), i) == firstOfClient.end()) later.push_back(mine[i]);
      });
    for (auto& t : threads) t.join();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // What the store holds: each (install, seq) once, every one sent.
  std::map<std::string, std::vector<int64_t>> stored;
  int64_t rows = 0;
  // Must run before stopAll, since the PostgreSQL server has to be up to be read.
  skytoss::TelemetryStore::open(dsn)->forEach([&](const sky::StoredEvent& e) {
    stored[e.install].push_back(e.seq);
    ++rows;
  });
  int64_t distinct = 0;
  for (auto& [install, seqs] : stored) {
    std::sort(seqs.begin(), seqs.end());
    // Only the count of unique values matters, and unique needs them sorted: 1, 2, 2, 3 adds 3
    // here but 4 to `rows`.
    distinct += std::unique(seqs.begin(), seqs.end()) - seqs.begin();
  }
  const int64_t sent = static_cast<int64_t>(clients) * batches * perBatch;
  stopAll();
  std::sort(latencies.begin(), latencies.end());
  auto pct = [&](double q) {
    // With 10,000 latencies, 0.5 picks index 5,000 of the sorted list; the min keeps a fraction of
    // 1 inside it.
    return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * static_cast<double>(latencies.size())))];
  };
  state.counters["events_per_s"] = static_cast<double>(sent) / seconds;
  state.counters["ack_p50_ms"] = pct(0.50);
  state.counters["ack_p99_ms"] = pct(0.99);
  std::sort(later.begin(), later.end());
  const double laterP99 = later.empty() ? 0.0 : later[std::min(later.size() - 1, static_cast<size_t>(0.99 * static_cast<double>(later.size())))];
  state.counters["ack_p99_open_ms"] = laterP99;
  state.counters["ack_max_ms"] = latencies.empty() ? 0.0 : latencies.back();
  state.counters["retries"] = static_cast<double>(retries.load());
  // Measured against distinct events, so a double cannot hide a loss: one event missing and
  // another stored twice leaves `rows` equal to `sent`, yet gives 1 lost and 1 doubled.
  state.counters["lost"] = static_cast<double>(sent - distinct);
  state.counters["doubled"] = static_cast<double>(rows - distinct);
  std::printf("%s, offered %s: %d clients x %d batches x %d events = %lld events in %.2f s: %.0f events/s; ack p50 %.1f ms, p99 %.1f ms, max %.1f ms; "
              "p99 after each client's first batch %.1f ms; %lld retries; %lld lost, %lld doubled\n",
              sqlite ? "sqlite" : "postgresql", rate > 0 ? (std::to_string(static_cast<int>(rate)) + " events/s").c_str() : "as fast as answered", clients, batches, perBatch, static_cast<long long>(sent), seconds,
              static_cast<double>(sent) / seconds, pct(0.5), pct(0.99), latencies.empty() ? 0.0 : latencies.back(), laterP99,
              static_cast<long long>(retries.load()), static_cast<long long>(sent - distinct),
              static_cast<long long>(rows - distinct));
  fs::remove_all(dir);
}

}  // namespace

// One iteration only: a second would send the same installs and sequence numbers again, while
// `sent` counts a single pass. Real time is used because the work happens in client threads and
// another process while this thread waits in join.
BENCHMARK(collectorLoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

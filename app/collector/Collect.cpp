// skytoss collect: receives players' event batches over HTTP, checks them and stores them.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <pthread.h>
#include <sys/socket.h>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "app/Commands.h"
#include "app/collector/TelemetryStore.h"
#include "platform/core/Log.h"
#include "platform/services/Telemetry.h"

namespace skytoss {

namespace {

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Batches an install may send: a burst, then a steady rate. Held in memory only, so a collector keeps
// nothing that another one behind the same balancer would need.
class RateLimit {
 public:
  RateLimit(double perSecond, double burst) : rate_(perSecond), burst_(burst) {}
  bool allow(const std::string& install) {
    const double now = static_cast<double>(nowMs()) / 1000.0;
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 200000) buckets_.clear();  // forget rather than grow without end
    auto [it, fresh] = buckets_.try_emplace(install, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!fresh) b.tokens = std::min(burst_, b.tokens + (now - b.last) * rate_);
    b.last = now;
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
  }

 private:
  struct Bucket {
    double tokens;
    double last;
  };
  double rate_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

void refuse(httplib::Response& res, int status, const std::string& why) {
  res.status = status;
  res.set_content(nlohmann::json{{"error", why}}.dump(), "application/json");
}

}  // namespace

int runCollect(const CommonOptions& common, const CollectOptions& options) {
  const size_t colon = options.listen.rfind(':');
  int port = -1;
  if (colon != std::string::npos) {
    try {
      size_t used = 0;
      port = std::stoi(options.listen.substr(colon + 1), &used);
      if (used != options.listen.size() - colon - 1) port = -1;
    } catch (const std::exception&) {
      port = -1;
    }
  }
  if (colon == std::string::npos || colon == 0 || port < 0 || port > 65535) {
    std::fprintf(stderr, "skytoss: --listen expects HOST:PORT (such as 127.0.0.1:8090), not '%s'\n", options.listen.c_str());
    return 2;
  }
  std::string host = options.listen.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

  std::unique_ptr<TelemetryStore> store;
  try {
    store = TelemetryStore::open(options.store);
  } catch (const TelemetryStoreError& e) {
    std::fprintf(stderr, "skytoss: the store: %s\n", e.what());
    return 1;
  }

  RateLimit limit(options.batchesPerSecond, options.batchesPerSecond * 4);
  std::atomic<uint64_t> storedEvents{0};
  httplib::Server server;
  const size_t threads = options.threads > 0 ? static_cast<size_t>(options.threads)
                                             : std::max<size_t>(8, 4 * std::thread::hardware_concurrency());
  server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server.set_keep_alive_timeout(5);
  server.set_keep_alive_max_count(1000);  // a player posts every few seconds on the same connection
  server.set_read_timeout(10, 0);
  server.set_payload_max_length(sky::TelemetryLimits::maxBodyBytes);

  // The web game posts from its own page's address: every origin may send, none may read anything back
  // but the acknowledgement.
  server.set_default_headers({{"Access-Control-Allow-Origin", "*"},
                              {"Access-Control-Allow-Methods", "POST, OPTIONS"},
                              {"Access-Control-Allow-Headers", "Content-Type, Content-Encoding"},
                              {"Access-Control-Max-Age", "86400"}});
  server.Options("/v1/events", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  server.Get("/v1/health", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(nlohmann::json{{"store", store->kind()}}.dump(), "application/json");
  });
  server.Post("/v1/events", [&](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
    // The library has already taken a gzip body apart; the text is held to the batch limit as it comes.
    std::string body;
    bool tooLong = false;
    read([&](const char* data, size_t n) {
      if (body.size() + n > sky::TelemetryLimits::maxBodyBytes) {
        tooLong = true;
        return false;
      }
      body.append(data, n);
      return true;
    });
    // The rest of the body is never read: the connection cannot carry another request.
    if (tooLong) res.set_header("Connection", "close");
    if (tooLong) return refuse(res, 413, "batch is more than " + std::to_string(sky::TelemetryLimits::maxBodyBytes) + " bytes");
    sky::TelemetryBatch batch;
    std::string error;
    if (!sky::readTelemetryBatch(body, nowMs(), batch, error)) return refuse(res, 400, error);
    if (!limit.allow(batch.install)) {
      res.set_header("Retry-After", "1");
      return refuse(res, 429, "too many batches from this install; try again later");
    }
    try {
      const TelemetryStore::Stored s = store->store(batch);
      storedEvents += s.added;
      res.set_content(nlohmann::json{{"stored", s.added}, {"duplicates", s.duplicates}}.dump(), "application/json");
    } catch (const TelemetryStoreError& e) {
      sky::Log::error(std::string("Collector: ") + e.what());
      refuse(res, 503, "the store is not available; try again later");
    }
  });

  // The library listens with a queue of five connections: a thousand players arriving at once would
  // wait seconds for their connections to be taken again. The socket is kept, to listen deeper on it.
  int listening = -1;
  server.set_socket_options([&listening](socket_t sock) {
    httplib::default_socket_options(sock);
    listening = sock;
  });
  int bound = port;
  if (port == 0) bound = server.bind_to_any_port(host);
  else if (!server.bind_to_port(host, port)) bound = -1;
  if (bound < 0) {
    std::fprintf(stderr, "skytoss: cannot listen on %s\n", options.listen.c_str());
    return 1;
  }
  if (listening >= 0) ::listen(listening, 4096);
  // Scripts read the address from this line (a port of 0 chose a free one).
  std::printf("Collecting on %s:%d into %s\n", host.c_str(), bound, store->kind().c_str());
  std::fflush(stdout);
  // SIGTERM and SIGINT stop it between requests: a batch being stored is answered first.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });
  server.listen_after_bind();
  if (waiter.joinable()) {
    pthread_kill(waiter.native_handle(), SIGTERM);  // the server stopped by itself: end the waiter
    waiter.join();
  }
  (void)common;
  std::printf("Stopped; %llu events stored.\n", static_cast<unsigned long long>(storedEvents.load()));
  return 0;
}

}  // namespace skytoss

// Telemetry: the game's events for the studio, kept in a durable outbox and uploaded in batches by a worker.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Service.h"
#include "platform/services/TelemetryEvent.h"

namespace sky {

class WallClock;

/// Where and whether events go; the same for every host of a process.
struct TelemetryConfig {
  bool enabled = true;       ///< false (`--no-telemetry`): nothing is kept or sent
  std::string endpoint;      ///< the collector's base URL; empty: nothing is kept or sent
  std::string build;         ///< version of the program
  std::string commit;        ///< source revision of the program
  std::string platform;      ///< desktop OS or browser
  size_t outboxLimit = 20000;  ///< events kept unsent at most; the oldest go first
};

/// The durable outbox and its upload worker. An event counts as sent only once the collector has
/// acknowledged it; until then it lives in `telemetry.db` beside the settings store.
class Telemetry : public Service<Telemetry> {
 public:
  static constexpr const char* fileName = "telemetry.db";
  /// A return after this long away starts a new session.
  static constexpr int64_t sessionGapMs = 30 * 60 * 1000;

  /// The process-wide choice of the command line (and the content's endpoint when it gives none).
  static void configureProcess(TelemetryConfig config);
  static const TelemetryConfig& processConfig();

  /// Writes a fatal signal and the last frames to `dataDir`/telemetry-crash.txt before the process
  /// goes down (the handler before it still runs); the next start sends it as a `crash` event.
  static void installCrashReporter(const std::string& dataDir);
  static constexpr const char* crashFileName = "telemetry-crash.txt";

  /// Opens the outbox in `dataDir` when telemetry is on and has an endpoint (`contentDir`/telemetry.json
  /// gives one when the configuration has none); times come from `clock`.
  Telemetry(const std::string& dataDir, const std::string& contentDir, const WallClock* clock,
            TelemetryConfig config);
  ~Telemetry();
  Telemetry(const Telemetry&) = delete;
  Telemetry& operator=(const Telemetry&) = delete;

  /// Whether events are kept and sent.
  bool active() const;
  /// Keeps one event in the outbox (durable when it returns) and wakes the worker; nothing when inactive.
  void record(const std::string& event, const std::vector<TelemetryField>& data = {});
  /// The player's setting: off empties the outbox and keeps nothing more, on starts again.
  void setPlayerConsent(bool on);
  /// The player's setting as stored (on unless turned off).
  bool playerConsent() const;
  /// Waits up to `seconds` for the worker to have every kept event acknowledged; whether it did.
  bool flush(double seconds);
  /// Events kept and not yet acknowledged.
  size_t pending() const;
  /// Events acknowledged by the collector through this object.
  uint64_t acknowledged() const;
  const std::string& installId() const;
  std::string sessionId() const;
  /// The endpoint events go to (empty when none).
  const std::string& endpoint() const;

  /// For a host that posts the batches itself (the web page has no worker thread): the oldest unsent
  /// events as one batch's JSON of at most `maxBytes` (at least one event), and the sequence of its last
  /// event; empty when there is nothing to send.
  std::string takeBatch(size_t maxBytes, int64_t& lastSeq);
  /// The collector's answer to a batch taken up to `lastSeq`: a 2xx acknowledges it, 400 or 413 (never to
  /// be taken) drops it with a logged error, anything else keeps it for a later try.
  void batchAnswered(int64_t lastSeq, int status, const std::string& answer);
  /// Called with the outbox file's path whenever it changed (the web page copies it into the browser's
  /// storage); set once before any Telemetry is made.
  static void setChangeHook(std::function<void(const std::string& path)> hook);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

/// Posts a gzip body to `url`; the HTTP status (0 when no answer came) and the answer's text.
int postTelemetryBatch(const std::string& url, const std::string& gzipBody, std::string& answer, long timeoutMs);
/// gzip of `text`.
std::string gzipText(const std::string& text);
/// The text of a gzip or zlib stream, or false when it is not one or is longer than `limit` bytes.
bool gunzipText(const std::string& data, size_t limit, std::string& text);

}  // namespace sky

// The telemetry event schema shared by the game and the collector: names, fields and a batch's rules.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace sky {

/// The schema version every event and batch carries.
inline constexpr int telemetrySchemaVersion = 1;

/// A value of an event's data field.
using TelemetryValue = std::variant<int64_t, double, bool, std::string>;

/// One named value of an event's data.
struct TelemetryField {
  std::string name;
  TelemetryValue value;
};

/// The limits a batch is held to, by the client when it packs one and by the collector when it reads one.
struct TelemetryLimits {
  static constexpr size_t maxEvents = 500;              ///< events in one batch
  static constexpr size_t maxBodyBytes = 512 * 1024;    ///< a batch's JSON, uncompressed
  static constexpr size_t maxStringBytes = 512;         ///< one string value
  static constexpr int maxFutureSeconds = 600;          ///< a client clock this far ahead is still believed
};

/// One event as stored: the envelope and its data as a JSON object text.
struct StoredEvent {
  std::string install;
  int64_t seq = 0;
  std::string session;
  std::string time;  ///< client time, ISO 8601 UTC with milliseconds
  std::string event;
  std::string build;
  std::string commit;
  std::string content;
  std::string platform;
  std::string data;  ///< JSON object text
};

/// A batch that passed every check.
struct TelemetryBatch {
  std::string install;
  std::vector<StoredEvent> events;
};

/// Reads and checks one batch's JSON text; on a fault returns false with `error` naming it (what and where).
/// `nowUnixMs` is the collector's clock, for times from the future.
bool readTelemetryBatch(const std::string& body, int64_t nowUnixMs, TelemetryBatch& out, std::string& error);

/// Whether `name` is an event of the schema.
bool isTelemetryEvent(const std::string& name);

/// Milliseconds since 1970 of an ISO 8601 UTC text "YYYY-MM-DDTHH:MM:SS.mmmZ"; false when it is not one.
bool parseTelemetryTime(const std::string& text, int64_t& unixMs);
/// The ISO 8601 UTC text of milliseconds since 1970.
std::string telemetryTimeText(int64_t unixMs);

}  // namespace sky

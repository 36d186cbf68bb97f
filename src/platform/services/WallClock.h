// WallClock: the date and time of day, in universal and local time, with the local offset rules.
#pragma once
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Service.h"

namespace sky {

/// The wall clock. Tests set "now" instead of waiting; the offset rules come from the C library (TZ).
class WallClock : public Service<WallClock> {
 public:
  using Duration = std::chrono::system_clock::duration;
  /// An instant in universal time.
  using Universal = std::chrono::time_point<std::chrono::system_clock, Duration>;
  /// A reading of the local wall clock (universal plus the offset in force).
  using Local = std::chrono::local_time<Duration>;

  /// Now, in universal time.
  Universal nowUniversal() const;
  /// Now, on the local wall clock.
  Local nowLocal() const;
  /// Local time minus universal time in force at `instant` (daylight saving included).
  static std::chrono::seconds localOffsetAt(Universal instant);
  /// The local reading of an instant.
  static Local toLocal(Universal instant);
  /// The instant of a local reading, with the offset in force at that moment. A reading that occurs
  /// twice (clocks set back) gives the earlier instant; one that never occurs is taken as if the
  /// earlier offset still held.
  static Universal toUniversal(Local reading);

  /// Freezes "now" at `instant` (tests).
  void setNow(Universal instant);
  /// Moves a frozen "now" on; starts from the real time when not frozen.
  void advance(Duration by);
  /// Back to the system clock.
  void useSystemTime() { frozen_.reset(); }

  /// Replays: while set, every reading of "now" is appended to `log`.
  void setReadingLog(std::vector<Universal>* log) { readingLog_ = log; }
  /// Replays: "now" is read from these recorded readings, in order, instead of the clock. Once they run
  /// out the last one holds and missedReadings() counts the extra reads.
  void scriptReadings(const std::vector<Universal>& readings);
  void startScripted(Universal first);
  size_t missedReadings() const { return missed_; }

  /// Sets the process's local time rules (a TZ value, e.g. "CET-1CEST,M3.5.0,M10.5.0/3"). Process-wide.
  static void setTimeZoneRules(const std::string& tz);

 private:
  std::optional<Universal> frozen_;
  std::vector<Universal>* readingLog_ = nullptr;
  bool scripted_ = false;
  mutable std::deque<Universal> script_;
  mutable Universal lastScripted_{};
  mutable size_t missed_ = 0;
};

}  // namespace sky

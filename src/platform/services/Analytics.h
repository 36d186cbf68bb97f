// Analytics: level-started and level-finished reports, appended as JSON lines to analytics.jsonl.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Service.h"

namespace sky {

class WallClock;

/// One report as it was sent (and as it reads back from the file).
struct AnalyticsEvent {
  std::string event;  ///< "level_started" or "level_finished"
  std::string label;
  bool completed = false;  ///< level_finished only
  int score = 0;           ///< level_finished only
  std::string utc;         ///< when it was sent, ISO 8601 in universal time
  bool operator==(const AnalyticsEvent&) const = default;
};

/// Appends each report as one line, flushed at once. A file that cannot be written logs an error;
/// the recent reports are still kept in memory.
class Analytics : public Service<Analytics> {
 public:
  static constexpr const char* fileName = "analytics.jsonl";
  /// The file is bounded: past this size it becomes analytics.1.jsonl (the older ones move up to
  /// analytics.<keptFiles>.jsonl, the oldest is removed) and a new one starts.
  static constexpr uint64_t defaultFileLimit = uint64_t(4) << 20;
  static constexpr int keptFiles = 3;

  /// Appends to `dataDir`/analytics.jsonl (folder created); times come from `clock` when given.
  explicit Analytics(const std::string& dataDir, const WallClock* clock = nullptr,
                     uint64_t fileLimit = defaultFileLimit);
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  /// The level-started report.
  void levelStarted(const std::string& label);
  /// The level-finished report.
  void levelFinished(bool completed, int score, const std::string& label);

  /// How many recent reports are kept in memory at least (the file has them all).
  static constexpr size_t kept = 512;
  /// Recent reports sent through this object, oldest first (all of them, up to `kept` or more).
  const std::vector<AnalyticsEvent>& sent() const { return sent_; }
  /// Every report sent through this object.
  size_t sentTotal() const { return sentTotal_; }
  /// Every report in the file, oldest first; lines that do not parse are skipped with a warning.
  std::vector<AnalyticsEvent> readBack() const;
  const std::string& path() const { return path_; }

 private:
  void append(AnalyticsEvent e);
  void open();
  void rotate();

  std::string path_;
  bool failing_ = false;  // a write failed and was logged; the next failures are not
  const WallClock* clock_;
  uint64_t fileLimit_;
  uint64_t fileBytes_ = 0;
  std::FILE* file_ = nullptr;
  std::vector<AnalyticsEvent> sent_;
  size_t sentTotal_ = 0;
};

}  // namespace sky

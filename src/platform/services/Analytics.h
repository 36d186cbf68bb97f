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
/// the reports are still kept in memory.
class Analytics : public Service<Analytics> {
 public:
  static constexpr const char* fileName = "analytics.jsonl";

  /// Appends to `dataDir`/analytics.jsonl (folder created); times come from `clock` when given.
  explicit Analytics(const std::string& dataDir, const WallClock* clock = nullptr);
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  /// The level-started report.
  void levelStarted(const std::string& label);
  /// The level-finished report.
  void levelFinished(bool completed, int score, const std::string& label);

  /// Reports sent through this object, oldest first.
  const std::vector<AnalyticsEvent>& sent() const { return sent_; }
  /// Every report in the file, oldest first; lines that do not parse are skipped with a warning.
  std::vector<AnalyticsEvent> readBack() const;
  const std::string& path() const { return path_; }

 private:
  void append(AnalyticsEvent e);

  std::string path_;
  const WallClock* clock_;
  std::FILE* file_ = nullptr;
  std::vector<AnalyticsEvent> sent_;
};

}  // namespace sky

/*
 * Appends level reports to a file, one JSON object per line, and reads them back. levelStarted()
 * and levelFinished() fill in an event and pass it to append(), which stamps the time, writes the
 * line and keeps the event in sent_. File trouble is logged and not thrown, so the game goes on
 * without the file. readBack() works from the file and not from sent_, so it also returns reports
 * from earlier runs.
 */
#include "platform/services/Analytics.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/services/WallClock.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace sky {

namespace {

std::string isoUtc(WallClock::Universal t) {
  using namespace std::chrono;
  // floor rounds down even before 1970, which keeps the milliseconds between 0 and 999: a quarter
  // second before the epoch gives second -1 and 750 ms, written as 1969-12-31T23:59:59.750Z.
  auto secs = floor<seconds>(t.time_since_epoch());
  auto ms = duration_cast<milliseconds>(t.time_since_epoch() - secs).count();
  std::time_t tt = static_cast<std::time_t>(secs.count());
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[40];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  // Starts on the terminator strftime left, so the fraction joins the seconds directly.
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms));
  return buf;
}

}  // namespace

Analytics::Analytics(const std::string& dataDir, const WallClock* clock) : clock_(clock) {
  path_ = (fs::path(dataDir) / fileName).string();
  std::error_code ec;
  // An error here is not reported by itself; if the folder is unusable, opening the file fails
  // next and logs it.
  fs::create_directories(dataDir, ec);
  // Append mode keeps the reports already in the file.
  file_ = std::fopen(path_.c_str(), "ab");
  if (!file_) Log::error("Analytics '" + path_ + "': cannot open for appending: " + std::strerror(errno));
}

Analytics::~Analytics() {
  if (file_) std::fclose(file_);
}

void Analytics::levelStarted(const std::string& label) {
  AnalyticsEvent e;
  e.event = "level_started";
  e.label = label;
  append(std::move(e));
}

void Analytics::levelFinished(bool completed, int score, const std::string& label) {
  AnalyticsEvent e;
  e.event = "level_finished";
  e.label = label;
  e.completed = completed;
  e.score = score;
  append(std::move(e));
}

void Analytics::append(AnalyticsEvent e) {
  // Without a clock service the system time is used.
  e.utc = isoUtc(clock_ ? clock_->nowUniversal() : WallClock::Universal(std::chrono::system_clock::now().time_since_epoch()));
  json j{{"event", e.event}, {"label", e.label}};
  // Only a finished level carries a result; readBack() fills in false and 0 for the other reports.
  if (e.event == "level_finished") {
    j["completed"] = e.completed;
    j["score"] = e.score;
  }
  j["utc"] = e.utc;
  // A label that is not valid UTF-8 is written with replacement characters rather than dropped.
  std::string line = j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  // Kept even when the file did not open. The line is built beforehand because e is moved from
  // here.
  sent_.push_back(std::move(e));
  if (!file_) return;
  // Flushed after each report, so a later crash of the game does not lose it in the stream's
  // buffer.
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
    Log::error("Analytics '" + path_ + "': writing a report failed: " + std::strerror(errno));
}

std::vector<AnalyticsEvent> Analytics::readBack() const {
  std::vector<AnalyticsEvent> out;
  std::ifstream in(path_);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines are counted too, so the number in a warning matches the file.
    ++number;
    if (line.empty()) continue;
    // With exceptions turned off, broken JSON, such as a half-written line, comes back as a
    // discarded value.
    json j = json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("event") || !j["event"].is_string()) {
      Log::warning("Analytics '" + path_ + "': line " + std::to_string(number) + " is not a report; skipped");
      continue;
    }
    // value() uses its default only for a missing key. A wrong type, such as "score":"12", throws,
    // and just that line is skipped.
    try {
      AnalyticsEvent e;
      e.event = j["event"].get<std::string>();
      e.label = j.value("label", std::string());
      e.completed = j.value("completed", false);
      e.score = j.value("score", 0);
      e.utc = j.value("utc", std::string());
      out.push_back(std::move(e));
    } catch (const json::exception&) {
      Log::warning("Analytics '" + path_ + "': line " + std::to_string(number) + " has a field of the wrong type; skipped");
    }
  }
  return out;
}

}  // namespace sky

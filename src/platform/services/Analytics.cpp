/*
 * Turns level starts and finishes into one-line JSON reports in a size-bounded file and keeps the
 * recent ones in memory. Both report methods offer the event to Telemetry, if there is one, and
 * hand it to append, which stamps the time, stores it in memory and only then deals with the file,
 * so a failing file costs no report held in memory. open and rotate keep file_ and fileBytes_ in
 * step; a null file_ means reports stay in memory only. Nothing here locks, so calls must not
 * overlap.
 */
#include "platform/services/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/services/Telemetry.h"
#include "platform/services/WallClock.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace sky {

namespace {

std::string isoUtc(WallClock::Universal t) {
  using namespace std::chrono;
  // floor rather than a cast keeps the milliseconds in 0 to 999 before 1970 too: -1 ms becomes
  // second -1 and 999 ms.
  auto secs = floor<seconds>(t.time_since_epoch());
  auto ms = duration_cast<milliseconds>(t.time_since_epoch() - secs).count();
  std::time_t tt = static_cast<std::time_t>(secs.count());
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[40];
  size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(ms));
  return buf;
}

// The number a level's label ends with ("Level3": 3), -1 when it has none.
int64_t levelNumber(const std::string& label) {
  // "Level12" stops at i = 5 and gives 12. More than nine digits count as no number, which keeps
  // stoll far from overflow.
  size_t i = label.size();
  while (i > 0 && label[i - 1] >= '0' && label[i - 1] <= '9') --i;
  if (i == label.size() || label.size() - i > 9) return -1;
  return std::stoll(label.substr(i));
}

}  // namespace

Analytics::Analytics(const std::string& dataDir, const WallClock* clock, uint64_t fileLimit)
    : clock_(clock), fileLimit_(fileLimit) {
  path_ = (fs::path(dataDir) / fileName).string();
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  open();
}

void Analytics::open() {
  // A link planted where the file should be is not followed.
  const int fd = ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  // The stream takes over fd; when fdopen fails, fd is still ours and is closed below.
  file_ = fd >= 0 ? ::fdopen(fd, "a+") : nullptr;
  if (!file_) {
    Log::error("Analytics '" + path_ + "': cannot open for appending: " + std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return;
  }
  // A line cut short (a full disk, a kill) is ended first, so the next report starts a line of its own.
  if (std::fseek(file_, -1, SEEK_END) == 0) {
    const int last = std::fgetc(file_);
    // C requires a seek between reading and writing on one stream. In an empty file the first seek
    // fails and the whole check is skipped.
    std::fseek(file_, 0, SEEK_END);
    if (last != '\n' && last != EOF &&
        (std::fputc('\n', file_) == EOF || std::fflush(file_) != 0))
      Log::error("Analytics '" + path_ + "': ending a cut-short line failed: " + std::strerror(errno));
  }
  std::fseek(file_, 0, SEEK_END);
  const long at = std::ftell(file_);
  fileBytes_ = at > 0 ? static_cast<uint64_t>(at) : 0;
}

void Analytics::rotate() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  const fs::path dir = fs::path(path_).parent_path();
  auto kept = [&](int n) { return dir / ("analytics." + std::to_string(n) + ".jsonl"); };
  std::error_code ec;
  // From the highest number down, so no rename lands on a file still to be moved: with three kept,
  // 3 goes, 2 becomes 3, 1 becomes 2 and the current file becomes 1.
  fs::remove(kept(keptFiles), ec);
  for (int n = keptFiles - 1; n >= 1; --n)
    if (fs::exists(fs::symlink_status(kept(n), ec))) fs::rename(kept(n), kept(n + 1), ec);
  fs::rename(path_, kept(1), ec);
  open();
}

Analytics::~Analytics() {
  if (file_) std::fclose(file_);
}

void Analytics::levelStarted(const std::string& label) {
  AnalyticsEvent e;
  e.event = "level_started";
  e.label = label;
  if (Telemetry* t = Telemetry::find()) t->record("level_started", {{"label", label}, {"level", levelNumber(label)}});
  append(std::move(e));
}

void Analytics::levelFinished(bool completed, int score, const std::string& label) {
  AnalyticsEvent e;
  e.event = "level_finished";
  e.label = label;
  e.completed = completed;
  e.score = score;
  if (Telemetry* t = Telemetry::find())
    t->record("level_finished", {{"label", label}, {"level", levelNumber(label)}, {"completed", completed},
                                 {"score", int64_t{score}}});
  append(std::move(e));
}

void Analytics::append(AnalyticsEvent e) {
  e.utc = isoUtc(clock_ ? clock_->nowUniversal() : WallClock::Universal(std::chrono::system_clock::now().time_since_epoch()));
  json j{{"event", e.event}, {"label", e.label}};
  if (e.event == "level_finished") {
    j["completed"] = e.completed;
    j["score"] = e.score;
  }
  j["utc"] = e.utc;
  // A label that is not valid UTF-8 is written with replacement characters rather than dropped.
  std::string line = j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  // Trimmed in blocks: at 1024 reports the oldest 512 go in one erase, so 512 remain and the next
  // 511 calls erase nothing.
  if (sent_.size() >= 2 * kept) sent_.erase(sent_.begin(), sent_.begin() + static_cast<ptrdiff_t>(kept));
  sent_.push_back(std::move(e));
  ++sentTotal_;
  // An empty file takes a line of any size, since rotating it would gain no room. With a limit of
  // 100, 90 bytes and a 20-byte line rotate first.
  if (file_ && fileBytes_ > 0 && fileBytes_ + line.size() > fileLimit_) rotate();
  if (!file_) return;
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    // Once per run of failures: a full disk fails every report until space comes back.
    if (!failing_) Log::error("Analytics '" + path_ + "': writing a report failed: " + std::strerror(errno));
    failing_ = true;
    std::clearerr(file_);
    std::fseek(file_, 0, SEEK_END);
    const long at = std::ftell(file_);
    // Measured again because part of the line may have reached the file.
    fileBytes_ = at > 0 ? static_cast<uint64_t>(at) : 0;
    return;
  }
  failing_ = false;
  fileBytes_ += line.size();
}

std::vector<AnalyticsEvent> Analytics::readBack() const {
  std::vector<AnalyticsEvent> out;
  std::ifstream in(path_);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty()) continue;
    // A report is one flat object: a line that opens many containers is not one, and is not parsed.
    const auto opens = std::count(line.begin(), line.end(), '{') + std::count(line.begin(), line.end(), '[');
    json j = opens > 16 ? json(json::value_t::discarded) : json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("event") || !j["event"].is_string()) {
      Log::warning("Analytics '" + path_ + "': line " + std::to_string(number) + " is not a report; skipped");
      continue;
    }
    try {
      AnalyticsEvent e;
      e.event = j["event"].get<std::string>();
      // value() fills in an absent field but throws for one of the wrong type, such as "score":
      // "12"; the handler below then skips the line.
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

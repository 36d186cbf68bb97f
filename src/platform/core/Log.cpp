/*
 * Appends each log line to a bounded in-memory queue and echoes it to stderr when its level
 * reaches the print level. The level helpers all go through write, and one mutex guards the queue,
 * the running total and the print level. Readers get copies, so other threads can go on logging
 * while a result is in use. The total survives clear, so a reader can pass an earlier written() to
 * linesSince and keep its place.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <deque>
#include <mutex>

namespace sky::Log {
namespace {
// Not recursive: code holding it must not call write or another locking function here.
std::mutex mutex;
std::deque<LogLine> kept;
uint64_t total = 0;  // lines ever written; kept holds the newest of them
LogLevel printLevel = LogLevel::Warning;
constexpr size_t maxKept = 20000;
const char* label(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    default: return "";
  }
}
}  // namespace

void write(LogLevel level, const std::string& text) {
  std::lock_guard lock(mutex);
  kept.push_back({level, text});
  ++total;
  if (kept.size() > maxKept) kept.pop_front();
  // A line written at Off is kept but not printed; a print level of Off silences the rest.
  if (level >= printLevel && level != LogLevel::Off) std::fprintf(stderr, "[%s] %s\n", label(level), text.c_str());
}

void debug(const std::string& text) { write(LogLevel::Debug, text); }
void info(const std::string& text) { write(LogLevel::Info, text); }
void warning(const std::string& text) { write(LogLevel::Warning, text); }
void error(const std::string& text) { write(LogLevel::Error, text); }

void setPrintLevel(LogLevel level) {
  std::lock_guard lock(mutex);
  printLevel = level;
}

LogLevel parseLevel(const std::string& name) {
  if (name == "debug") return LogLevel::Debug;
  if (name == "info") return LogLevel::Info;
  if (name == "warning") return LogLevel::Warning;
  if (name == "error") return LogLevel::Error;
  return LogLevel::Off;
}

uint64_t written() {
  std::lock_guard lock(mutex);
  return total;
}

std::vector<LogLine> linesSince(uint64_t count) {
  std::lock_guard lock(mutex);
  // Number of lines no longer kept. With total 25000 and 20000 kept, first is 5000: count 24998
  // yields the last two lines, count 10 yields all 20000.
  const uint64_t first = total - kept.size();
  const uint64_t from = count > first ? count : first;
  if (from >= total) return {};
  return {kept.begin() + static_cast<std::ptrdiff_t>(from - first), kept.end()};
}

std::vector<LogLine> lines() {
  std::lock_guard lock(mutex);
  return {kept.begin(), kept.end()};
}

std::vector<std::string> errors() {
  std::lock_guard lock(mutex);
  std::vector<std::string> out;
  for (auto& l : kept)
    if (l.level == LogLevel::Error) out.push_back(l.text);
  return out;
}

bool contains(const std::string& text) {
  std::lock_guard lock(mutex);
  for (auto& l : kept)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

void clear() {
  std::lock_guard lock(mutex);
  kept.clear();
}

}  // namespace sky::Log

// The debug log: lines go to stderr above the chosen level and are kept for tests to read back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sky {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

/// One line of the log.
struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
void debug(const std::string& text);
void info(const std::string& text);
void warning(const std::string& text);
void error(const std::string& text);
void write(LogLevel level, const std::string& text);
/// Lines at or above this level are printed to stderr (default Warning).
void setPrintLevel(LogLevel level);
/// Parses "debug", "info", "warning", "error", "off".
LogLevel parseLevel(const std::string& name);
/// Every line written since the last clear (the newest 20,000).
std::vector<LogLine> lines();
/// How many lines were ever written (a clear does not reset it).
uint64_t written();
/// The kept lines written after the first `count` lines ever written (a reader's way to follow the log).
std::vector<LogLine> linesSince(uint64_t count);
/// Lines at Error level since the last clear.
std::vector<std::string> errors();
/// Whether any kept line contains `text`.
bool contains(const std::string& text);
void clear();
}  // namespace Log

}  // namespace sky

// What the store's tests read back: the errors the log holds and a file's bytes.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Log.h"

inline bool anyErrorContains(const std::string& text) {
  for (const auto& e : sky::Log::errors())
    if (e.find(text) != std::string::npos) return true;
  return false;
}

/// Every error, a line each, for a failure's message.
inline std::string allErrors() {
  std::string out;
  for (const auto& e : sky::Log::errors()) out += e + "\n";
  return out;
}

/// The first error, or "" when there is none.
inline std::string firstError() { return sky::Log::errors().empty() ? "" : sky::Log::errors()[0]; }

inline std::string readBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

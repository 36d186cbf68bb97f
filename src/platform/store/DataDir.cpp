/*
 * Picks the folder a host saves in: the requested one, or a numbered subfolder of a temporary root
 * that is made once per process on first need. The mutex guards the making of that root, and the
 * atomic counter keeps hosts apart, as in host-1 and host-2.
 */
#include "platform/store/DataDir.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace sky {

namespace {

std::mutex rootMutex;
std::string processRoot;
std::atomic<int> hostCount{0};
pid_t rootOwner = 0;

void removeProcessRoot() {
  // A forked child that exits must not take its parent's folder with it.
  std::error_code ec;
  if (!processRoot.empty() && ::getpid() == rootOwner) fs::remove_all(processRoot, ec);
}

const std::string& ensureProcessRoot() {
  std::lock_guard<std::mutex> lock(rootMutex);
  if (!processRoot.empty()) return processRoot;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / ("skytoss-" + std::to_string(::getpid()) + "-XXXXXX")).string();
  // Creates the folder and writes its final name over the X's in pattern.
  if (::mkdtemp(pattern.data())) {
    processRoot = pattern;
    // The process id is kept because a fork copies both processRoot and the exit handler.
    rootOwner = ::getpid();
    std::atexit(removeProcessRoot);
  } else {
    Log::error("data dir: cannot create a temporary folder under '" + base.string() + "'");
    processRoot = (base / ("skytoss-" + std::to_string(::getpid()))).string();
  }
  return processRoot;
}

}  // namespace

std::string resolveDataDir(const std::string& requested) {
  if (!requested.empty()) return requested;
  return (fs::path(ensureProcessRoot()) / ("host-" + std::to_string(++hostCount))).string();
}

}  // namespace sky

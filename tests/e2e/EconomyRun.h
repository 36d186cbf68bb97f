// Running `skytoss economy` as a designer does, in the foreground or as a process the test stops.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ScriptBlock.h"

namespace skytoss::testing {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct EconomyRan {
  int exitCode = -1;
  std::string output;  ///< stdout and stderr
};

/// Runs `skytoss ARGS` through the shell, its output into `log`.
inline EconomyRan runSkytoss(const std::string& args, const std::filesystem::path& log) {
  const std::string command = std::string("'") + SKYTOSS_BINARY + "' " + args + " >'" + log.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  EconomyRan r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.output = slurp(log);
  return r;
}

/// The program started in the background; stopped (killed) when the test leaves, whatever happened.
class Background {
 public:
  Background(const std::vector<std::string>& args, const std::filesystem::path& log) {
    pid_ = fork();
    if (pid_ == 0) {
      FILE* f = std::freopen(log.c_str(), "w", stdout);
      if (f) dup2(fileno(stdout), STDERR_FILENO);
      std::vector<char*> argv;
      std::string program = SKYTOSS_BINARY;
      argv.push_back(program.data());
      std::vector<std::string> copy = args;
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Background() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  /// The exit code (or 128 + signal), after waiting at most `limit`; -1 when it is still running.
  int wait(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  /// The process's children (its workers), from their parent ids in /proc.
  std::vector<pid_t> children() const {
    std::vector<pid_t> out;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = slurp(it->path() / "stat");
      const size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      if (parent == pid_) out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
};

/// Waits at most `limit` for `ready()`; whether it came.
template <class F>
bool waitFor(F ready, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return ready();
}

/// The report's data block.
inline std::string reportData(const std::string& page) { return jsonScriptBlock(page, "economy-data"); }

}  // namespace skytoss::testing

// Real parts the telemetry tests start and stop: a collector process and a throwaway PostgreSQL server.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace skytoss::live {

namespace fs = std::filesystem;

/// A folder of its own under the build folder, emptied first (kept afterwards, to look into).
inline fs::path freshFolder(const std::string& what) {
  static std::atomic<int> counter{0};
  const fs::path p = fs::path(SKYTOSS_BUILD_DIR) / "telemetry-tests" /
                     (what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// A child process with its output in a file.
class Child {
 public:
  Child() = default;
  Child(const std::vector<std::string>& args, const fs::path& output) { start(args, output); }
  ~Child() { kill(SIGKILL); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void start(const std::vector<std::string>& args, const fs::path& output) {
    output_ = output;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that dies takes its children with it
      std::FILE* f = std::fopen(output.c_str(), "w");
      if (f) {
        ::dup2(::fileno(f), 1);
        ::dup2(::fileno(f), 2);
      }
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      std::_Exit(127);
    }
  }
  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0; }
  /// Sends `sig` and reaps the process.
  void kill(int sig) {
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  /// Whether it has not exited yet (reaps it when it has).
  bool alive() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
  }
  /// Waits up to `seconds` for the exit; its code, or -1 on a signal or the time limit (then killed).
  int wait(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (pid_ > 0) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > until) {
        kill(SIGKILL);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  std::string output() const { return readFile(output_); }

 private:
  pid_t pid_ = -1;
  fs::path output_;
};

/// `skytoss collect` on 127.0.0.1: a free port (or the one given), answering before the constructor returns.
class Collector {
 public:
  Collector(const std::string& store, const fs::path& folder, int port = 0, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{SKYTOSS_BINARY, "collect", "--listen", "127.0.0.1:" + std::to_string(port), "--store", store};
    args.insert(args.end(), extra.begin(), extra.end());
    const fs::path out = folder / ("collector-" + std::to_string(starts_++) + ".log");
    child_.start(args, out);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      const std::string text = readFile(out);
      const size_t at = text.find("Collecting on 127.0.0.1:");
      if (at != std::string::npos && text.find(" into ", at) != std::string::npos) {
        port_ = std::stoi(text.substr(at + 24));
        return;
      }
      if (!child_.alive()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the collector did not start within 30 s: " << readFile(out);
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  Child& process() { return child_; }
  /// Stops it as a crash would.
  void killHard() { child_.kill(SIGKILL); }

 private:
  static inline int starts_ = 0;
  Child child_;
  int port_ = 0;
};

/// scripts/pg-test-server: started in the constructor, stopped in the destructor (also when a test fails).
class PostgresServer {
 public:
  PostgresServer() : dir_(freshFolder("pg")) {
    const std::string command = std::string("'") + SKYTOSS_SOURCE_DIR + "/scripts/pg-test-server' start '" + dir_.string() +
                                "' 2>&1";
    std::FILE* p = ::popen(command.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && std::fgets(buf, sizeof buf, p)) out += buf;
    const int rc = p ? ::pclose(p) : -1;
    if (rc != 0 || out.rfind("postgresql://", 0) != 0) {
      ADD_FAILURE() << "the PostgreSQL server did not start: " << out;
      return;
    }
    dsn_ = out.substr(0, out.find('\n'));
  }
  ~PostgresServer() {
    const std::string command = std::string("'") + SKYTOSS_SOURCE_DIR + "/scripts/pg-test-server' stop '" + dir_.string() + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "stopping the PostgreSQL server in %s failed\n", dir_.c_str());
  }
  const std::string& dsn() const { return dsn_; }
  bool ok() const { return !dsn_.empty(); }

 private:
  fs::path dir_;
  std::string dsn_;
};

/// The output of a command line, and whether it exited with 0.
inline bool runCommand(const std::string& command, std::string& output) {
  std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  output.clear();
  char buf[4096];
  while (p && std::fgets(buf, sizeof buf, p)) output += buf;
  return p && ::pclose(p) == 0;
}

}  // namespace skytoss::live

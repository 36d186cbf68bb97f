// Peak memory of the real program in a window, as the system counts it (the largest resident set,
// the software GL driver and every library included). Two runs:
//   LoaderSceneInWindow   `play --frames 120`: the loader scene drawn in a window for two seconds.
//   LevelPlayInWindow     `autoplay --levels 1 --screenshots`: a whole level play drawn at 540x960.
// The video driver is the one SDL_VIDEODRIVER names (offscreen when unset); under `xvfb-run -a` with
// SDL_VIDEODRIVER=x11 it is a real X window. Counter: `peak_rss_mib`, the figure to keep at or under 150.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Runs `args` to its end and returns its peak resident set in KiB.
long peakKiB(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::abort();
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not finish cleanly (status %d)\n", argv[0], status);
    std::abort();
  }
  return usage.ru_maxrss;
}

std::string program() {
  const char* other = std::getenv("SKYTOSS_BENCH_PROGRAM");
  return other && *other ? other : SKYTOSS_PROGRAM;
}

struct Folder {
  std::string path;
  Folder() {
    char pattern[] = "/tmp/skytoss-window-memory-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    path = pattern;
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

void measure(benchmark::State& state, const std::vector<std::string>& command) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Folder data;
  std::vector<std::string> args = {program(), "--data-dir", data.path, "--content", SKYTOSS_SOURCE_CONTENT,
                                    "--no-telemetry"};
  for (const std::string& c : command) args.push_back(c == "{shots}" ? data.path + "/shots" : c);
  long peak = 0;
  for (auto _ : state) peak = std::max(peak, peakKiB(args));
  state.counters["peak_rss_mib"] = static_cast<double>(peak) / 1024.0;
}

void LoaderSceneInWindow(benchmark::State& state) { measure(state, {"--frames", "120", "play"}); }

void LevelPlayInWindow(benchmark::State& state) {
  measure(state, {"autoplay", "--levels", "1", "--size", "540x960", "--screenshots", "{shots}"});
}

}  // namespace

BENCHMARK(LoaderSceneInWindow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LevelPlayInWindow)->Unit(benchmark::kMillisecond)->Iterations(1);

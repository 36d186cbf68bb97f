// Start-up of the real program, seen from outside: the time from starting the process to the moment it
// says its first frame is done, as a player would wait for it. Three starts:
//   ProcessOnly      `skytoss --version`: mapping and binding the libraries, the program's statics, exit.
//   HeadlessFirstFrame  the loader scene's first frame on the headless host (`autoplay`): the game's own
//                    start-up, with no window and no sound device.
//   WindowFirstFrame the first frame drawn in a window (`play`, offscreen driver): the same plus the
//                    video driver, the GL context and the first draw, which belong to the machine's driver.
// Yardstick: starting `/bin/true` the same way, the cost of creating any process here.
// Counters: `own_ms` is the first-frame time the program itself logs (from its process start) and
// `before_main_ms` its share before main.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double seconds = 0;
  double ownMs = -1, beforeMainMs = -1;
};

// Starts `args` with `env` added, waits for `line` on its standard error (or its exit when `line` is
// empty), then kills it.
Run spawnUntil(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& line) {
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  for (const std::string& e : env) envText.push_back(e);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) std::abort();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::abort();
  }
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);

  Run run;
  std::string seen;
  char buf[4096];
  bool found = false;
  for (ssize_t n; !found && (n = read(pipeFds[0], buf, sizeof buf)) > 0;) {
    seen.append(buf, static_cast<size_t>(n));
    const size_t at = line.empty() ? std::string::npos : seen.find(line);
    if (at != std::string::npos && seen.find('\n', at) != std::string::npos) {
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      std::sscanf(seen.c_str() + at + line.size(), " %lf ms after process start (%lf", &run.ownMs, &run.beforeMainMs);
      found = true;
    }
  }
  if (found) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (line.empty()) run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  close(pipeFds[0]);
  if (!line.empty() && !found) {
    std::fprintf(stderr, "%s never said '%s'; it wrote:\n%s\n", args[0].c_str(), line.c_str(), seen.c_str());
    std::abort();
  }
  return run;
}

// One save folder for every start, made before the first and removed after the last.
const std::string& dataDir() {
  static const std::string* dir = [] {
    char pattern[] = "/tmp/skytoss-startup-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    auto* made = new std::string(pattern);  // kept to the end, so the removal below can still read it
    std::atexit([] { std::filesystem::remove_all(dataDir()); });
    return made;
  }();
  return *dir;
}

void measure(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& line) {
  spawnUntil(args, env, line);  // the first start writes the save data and warms the file cache
  double own = 0, beforeMain = 0;
  for (auto _ : state) {
    const Run run = spawnUntil(args, env, line);
    state.SetIterationTime(run.seconds);
    own += run.ownMs;
    beforeMain += run.beforeMainMs;
  }
  if (!line.empty()) {
    state.counters["own_ms"] = benchmark::Counter(own, benchmark::Counter::kAvgIterations);
    state.counters["before_main_ms"] = benchmark::Counter(beforeMain, benchmark::Counter::kAvgIterations);
  }
}

// SKYTOSS_BENCH_PROGRAM names another build of the program, to compare two builds in one session.
std::string program() {
  const char* other = std::getenv("SKYTOSS_BENCH_PROGRAM");
  return other && *other ? other : SKYTOSS_PROGRAM;
}

const std::vector<std::string> quiet = {"LP_NUM_THREADS=0", "SDL_VIDEODRIVER=offscreen"};

void BareProcess(benchmark::State& state) { measure(state, {"/bin/true"}, {}, ""); }

void ProcessOnly(benchmark::State& state) { measure(state, {program(), "--version"}, quiet, ""); }

void HeadlessFirstFrame(benchmark::State& state) {
  measure(state,
          {program(), "--log-level", "info", "--data-dir", dataDir(), "--content", SKYTOSS_SOURCE_CONTENT,
           "autoplay", "--levels", "1"},
          quiet, "First frame stepped");
}

void WindowFirstFrame(benchmark::State& state) {
  measure(state,
          {program(), "--log-level", "info", "--data-dir", dataDir(), "--content", SKYTOSS_SOURCE_CONTENT,
           "play", "--frames", "1"},
          quiet, "First frame drawn");
}

}  // namespace

BENCHMARK(BareProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(ProcessOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(HeadlessFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(WindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

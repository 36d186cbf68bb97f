#include "app/ProcessClock.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/core/Log.h"

namespace skytoss {

namespace {

double seconds(const timespec& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9; }

// How long the process had run when this is called. The kernel keeps the start in clock ticks (often
// 10 ms), too coarse alone; the CPU time the process has used is exact but misses time spent waiting.
// The larger of the CPU time and the tick-rounded wall time (less one tick) is a lower bound of both.
double elapsedSinceStart() {
  timespec cpu{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  double best = seconds(cpu);
  std::ifstream statFile("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // Field 22 (start time) counts from after the command name, which may hold spaces.
  size_t close = stat.rfind(')');
  timespec boot{};
  if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long ticks = 0;
    const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
    if (rest >> ticks && hz > 0) best = std::max(best, seconds(boot) - static_cast<double>(ticks) / hz - 1 / hz);
  }
  return best;
}

struct Start {
  std::chrono::steady_clock::time_point atStatics = std::chrono::steady_clock::now();
  double beforeMain = elapsedSinceStart();
};

const Start& start() {
  static const Start s;
  return s;
}

// Taken while the program's statics are set up.
[[maybe_unused]] const Start& taken = start();

}  // namespace

double msBeforeMain() { return start().beforeMain * 1000; }

double msSinceProcessStart() {
  const Start& s = start();
  return (s.beforeMain + std::chrono::duration<double>(std::chrono::steady_clock::now() - s.atStatics).count()) * 1000;
}

void logFirstFrame(const char* done) {
  static std::once_flag once;
  std::call_once(once, [done] {
    sky::Log::info("First frame " + std::string(done) + " " + std::to_string(static_cast<int>(msSinceProcessStart())) +
                   " ms after process start (" + std::to_string(static_cast<int>(msBeforeMain())) +
                   " ms of them before main).");
  });
}

}  // namespace skytoss

// A child process sets keys and reports each set once it returned; the parent kills it at a random
// moment and checks that the reopened store is sound and holds every reported value.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "platform/core/Log.h"
#include "platform/store/SettingsStore.h"

using namespace sky;

namespace {

// Set SKYTOSS_STORE_SOAK=N to run N trials instead, and SKYTOSS_STORE_SOAK_SETS=M to let most kills
// wait for up to M reports (default 10).
int envCount(const char* name, int fallback) {
  const char* v = std::getenv(name);
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : fallback;
}
int trialCount() { return envCount("SKYTOSS_STORE_SOAK", 200); }

/// What the child writes for set number i: one key per set of each type, plus a counter overwritten
/// every time, so both new rows and updates are covered.
std::string keyOf(int i) { return "k" + std::to_string(i); }
std::string textOf(int i) { return "value '" + std::to_string(i) + "'"; }

[[noreturn]] void child(const std::string& dir, int out) {
  SettingsStore s(dir);
  for (int i = 0; i < 1000000; ++i) {
    bool ok = true;
    switch (i % 3) {
      case 0: ok = s.setInt(keyOf(i), i); break;
      case 1: ok = s.setFloat(keyOf(i), static_cast<float>(i) + 0.25f); break;
      case 2: ok = s.setString(keyOf(i), textOf(i)); break;
    }
    ok = ok && s.setInt("counter", i);
    if (!ok || write(out, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(2);
  }
  _exit(0);
}

TEST(SettingsStoreDurability, EveryReportedSetSurvivesAKill) {
  const int trials = trialCount();
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  // Up to 12 ms after the fork: some kills land while the store opens, most among the sets.
  std::uniform_int_distribution<int> delayUs(0, 12000);
  TempDir dir;
  int reportedTotal = 0, emptyTrials = 0;
  for (int trial = 0; trial < trials; ++trial) {
    // One store file across all trials, so each trial also reopens after the previous kill.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      child(dir.str(), fds[1]);
    }
    close(fds[1]);
    // Most kills wait for a few reports first, so they land among the sets however loaded the machine
    // is; the rest come at any moment after the fork, some while the store is still opening.
    std::vector<int> reported;
    int i;
    if (rng() % 5 != 0) {
      int wanted = static_cast<int>(rng() % static_cast<unsigned>(envCount("SKYTOSS_STORE_SOAK_SETS", 10)));
      while (static_cast<int>(reported.size()) < wanted && read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i))
        reported.push_back(i);
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng) / 6));
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    }
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended on its own: " << status;

    while (read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) reported.push_back(i);
    close(fds[0]);
    reportedTotal += static_cast<int>(reported.size());
    if (reported.empty()) ++emptyTrials;

    Log::clear();
    SettingsStore s(dir.str());
    ASSERT_EQ(s.integrityCheck(), "ok") << "trial " << trial;
    ASSERT_TRUE(s.movedAsidePath().empty()) << "trial " << trial;
    ASSERT_TRUE(Log::errors().empty()) << "trial " << trial << ": " << Log::errors()[0];
    for (int r : reported) {
      switch (r % 3) {
        case 0: ASSERT_EQ(s.getInt(keyOf(r), -1), r) << "trial " << trial; break;
        case 1: ASSERT_EQ(s.getFloat(keyOf(r), -1.0f), static_cast<float>(r) + 0.25f) << "trial " << trial; break;
        case 2: ASSERT_EQ(s.getString(keyOf(r)), textOf(r)) << "trial " << trial; break;
      }
    }
    // The counter may be one set ahead of the last report (killed between commit and report), never behind.
    if (!reported.empty()) {
      ASSERT_GE(s.getInt("counter", -1), reported.back()) << "trial " << trial;
    }
  }
  std::printf("durability: %d trials, %d reported sets, %d trials killed before any report\n", trials,
              reportedTotal, emptyTrials);
  EXPECT_GT(reportedTotal, trials) << "the kills came too early to test anything";
}

}  // namespace

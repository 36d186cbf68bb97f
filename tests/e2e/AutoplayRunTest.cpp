// `skytoss autoplay` counts frames, not the clock: the same seed gives the same run, frame for frame,
// on an idle machine and on a busy one.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/replay/ReplayFile.h"
#include "support/TempDir.h"

namespace skytoss::testing {
namespace {

namespace fs = std::filesystem;

/// The frame count of each level play's replay, in play order.
std::vector<size_t> autoplayFrames(const fs::path& dir, bool busy) {
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  if (busy)
    for (int i = 0; i < 3; ++i)
      load.emplace_back([&stop] {
        volatile uint64_t x = 0;
        while (!stop) x = x + 1;
      });
  const std::string command = std::string(SKYTOSS_BINARY) + " autoplay --levels 2 --seed 9 --data-dir '" +
                              (dir / "data").string() + "' --record '" + (dir / "replays").string() + "' --content '" +
                              SKYTOSS_SOURCE_CONTENT + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  stop = true;
  for (auto& t : load) t.join();
  EXPECT_EQ(status, 0) << command;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir / "replays")) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  std::vector<size_t> frames;
  for (const fs::path& f : files) frames.push_back(sky::Replay::read(f.string()).frames.size());
  return frames;
}

TEST(AutoplayRun, TheSameSeedPlaysTheSameFramesOnAnIdleAndABusyMachine) {
  TempDir a, b;
  const std::vector<size_t> idle = autoplayFrames(a.path, false), busy = autoplayFrames(b.path, true);
  ASSERT_EQ(idle.size(), 2u);
  EXPECT_GT(idle[0], 100u);
  EXPECT_EQ(idle, busy);
}

}  // namespace
}  // namespace skytoss::testing

// `skytoss play` keeps its replay as it goes: killed at any moment, crashed, or run many times in a
// row, what it leaves is a replay that plays back and matches up to its end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

#include "app/Commands.h"
#include "e2e/ReplayPlayback.h"
#include "platform/replay/ReplayPlayer.h"
#include "support/TempDir.h"
#include "support/Trials.h"

extern char** environ;

namespace skytoss::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// A `skytoss play` of its own, on an invisible window, its stderr in a file.
struct PlayProcess {
  pid_t pid = -1;
  PlayProcess(const std::string& dataDir, const std::string& record, int frames, const std::string& errFile) {
    std::vector<std::string> args = {SKYTOSS_BINARY, "play", "--data-dir", dataDir, "--content", SKYTOSS_SOURCE_CONTENT,
                                     "--frames", std::to_string(frames), "--log-level", "warning"};
    if (!record.empty()) args.insert(args.end(), {"--record", record});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  /// The exit status, waiting at most `limit`; kills it when it runs past that.
  int wait(std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (Clock::now() > until) {
        ADD_FAILURE() << "skytoss play did not end within " << limit.count() << " s";
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
    return status;
  }
  ~PlayProcess() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

std::string readText(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Plays `replay` on a headless host as `skytoss replay --verify` does: the first difference, or "".
std::string verify(const sky::Replay& replay) {
  ReplayPlayback playback(replay);
  sky::ReplayPlayer& player = *playback.player;
  while (player.playFrame()) {
  }
  if (player.framesPlayed() != player.frameCount()) return "played " + std::to_string(player.framesPlayed()) + " frames";
  return player.difference() ? player.difference()->describe() : "";
}

/// Waits until `file` exists and holds at least `bytes`, for at most `limit`.
bool waitForFile(const fs::path& file, uintmax_t bytes, std::chrono::seconds limit) {
  const auto until = Clock::now() + limit;
  std::error_code ec;
  while (Clock::now() < until) {
    if (fs::exists(file, ec) && fs::file_size(file, ec) >= bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

/// Frames in the recording at `file` so far (0 when it has none or is not there yet).
size_t framesSoFar(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return 0;
  try {
    return sky::Replay::read(file.string(), true).frames.size();
  } catch (const sky::Error&) {
    return 0;
  }
}

TEST(FlightRecorder, AKillAtAnyMomentLeavesAReplayThatMatchesUpToItsEnd) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("kill moments drawn with seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // The moments are counted from what the process has done, not from the clock alone, so a slow
  // machine moves them, never skips them: while it starts, once its first frame began the file, or
  // once a block of frames is in it; then a random wait.
  enum Moment { WhileStarting, AfterTheFirstFrame, AmongTheFrames };
  // A hundred kills in Release; a quarter of them under the sanitizers, where each start of the program
  // costs several times as much and the moments drawn are the same kinds.
  constexpr int together = 4;
  const int trials = trialCount(100, 24);
  for (int first = 0; first < trials; first += together) {
    TempDir dir;
    struct Trial {
      std::unique_ptr<PlayProcess> play;
      Moment moment;
      int waitMs;
      fs::path dir, file;
      Clock::time_point killAt = Clock::time_point::max();
      bool killed = false;
    };
    std::vector<Trial> batch;
    const auto started = Clock::now();
    for (int k = 0; k < together; ++k) {
      Trial t;
      t.dir = dir.path / std::to_string(k);
      fs::create_directories(t.dir);
      t.file = t.dir / "r.skyreplay";
      t.moment = static_cast<Moment>(std::uniform_int_distribution<int>(0, 2)(random));
      t.waitMs = std::uniform_int_distribution<int>(0, t.moment == WhileStarting ? 1500 : 1000)(random);
      t.play = std::make_unique<PlayProcess>((t.dir / "data").string(), t.file.string(), 1000000,
                                             (t.dir / "err.txt").string());
      ASSERT_GT(t.play->pid, 0) << "cannot start " << SKYTOSS_BINARY;
      if (t.moment == WhileStarting) t.killAt = started + std::chrono::milliseconds(t.waitMs);
      batch.push_back(std::move(t));
    }
    const auto limit = started + std::chrono::seconds(120);
    for (size_t done = 0; done < batch.size();) {
      ASSERT_LT(Clock::now(), limit) << "the plays did not reach their moments within 120 s";
      for (Trial& t : batch) {
        if (t.killed) continue;
        if (t.killAt == Clock::time_point::max()) {
          const bool reached = t.moment == AfterTheFirstFrame ? fs::exists(t.file)
                                                               : framesSoFar(t.file) >= sky::ReplayStream::framesPerBlock;
          if (reached) t.killAt = Clock::now() + std::chrono::milliseconds(t.waitMs);
        }
        if (Clock::now() >= t.killAt) {
          kill(t.play->pid, SIGKILL);
          t.killed = true;
          ++done;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (size_t k = 0; k < batch.size(); ++k) {
      Trial& t = batch[k];
      const int status = t.play->wait(std::chrono::seconds(30));
      SCOPED_TRACE("trial " + std::to_string(first + int(k)) + ", moment " + std::to_string(t.moment) + " + " +
                   std::to_string(t.waitMs) + " ms");
      ASSERT_TRUE(WIFSIGNALED(status)) << "it ended by itself: " << readText(t.dir / "err.txt");
      if (!fs::exists(t.file)) {
        EXPECT_EQ(t.moment, WhileStarting) << "the recording had begun, and is gone";
        continue;  // killed before its first frame: nothing was recorded yet
      }
      sky::Replay replay;
      try {
        replay = sky::Replay::read(t.file.string(), true);
      } catch (const sky::Error& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      EXPECT_EQ(replay.ending, sky::Replay::Ending::Cut);
      if (t.moment == AmongTheFrames) {
        EXPECT_GE(replay.frames.size(), sky::ReplayStream::framesPerBlock);
      }
      EXPECT_EQ(verify(replay), "");
    }
  }
}

TEST(FlightRecorder, ACrashIsMarkedInTheReplayAndTheNextStartNamesIt) {
  TempDir dir;
  const std::string data = (dir.path / "data").string(), record = (dir.path / "r.skyreplay").string();
  {
    PlayProcess play(data, record, 1000000, (dir.path / "err1.txt").string());
    ASSERT_GT(play.pid, 0);
    // Past the header and the first block of frames.
    ASSERT_TRUE(waitForFile(record, 2000, std::chrono::seconds(60))) << readText(dir.path / "err1.txt");
    kill(play.pid, SIGSEGV);
    const int status = play.wait(std::chrono::seconds(30));
    // The fault's own course after the mark: the default end, or the address checker's report.
    const bool faulted = (WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) || (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    ASSERT_TRUE(faulted) << readText(dir.path / "err1.txt");
  }
  const sky::Replay crashed = sky::Replay::read(record, true);
  EXPECT_EQ(crashed.ending, sky::Replay::Ending::Crashed);
  ASSERT_GE(crashed.frames.size(), sky::ReplayStream::framesPerBlock);
  EXPECT_EQ(verify(crashed), "");
  EXPECT_THROW(sky::Replay::read(record), sky::ReplayError) << "a strict read says the session crashed";

  // The session's own replay in the data folder was marked too, and the next start names it.
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(fs::path(data) / "replays")) kept.push_back(e.path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(sky::Replay::read(kept[0].string(), true).ending, sky::Replay::Ending::Crashed);
  PlayProcess next(data, "", 2, (dir.path / "err2.txt").string());
  const int status = next.wait(std::chrono::seconds(60));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string said = readText(dir.path / "err2.txt");
  EXPECT_NE(said.find("The last session ended in a crash; its replay is " + kept[0].string()), std::string::npos) << said;
  // A clean session leaves nothing to report.
  PlayProcess third(data, "", 2, (dir.path / "err3.txt").string());
  third.wait(std::chrono::seconds(60));
  EXPECT_EQ(readText(dir.path / "err3.txt").find("The last session"), std::string::npos) << readText(dir.path / "err3.txt");
}

TEST(FlightRecorder, SessionsInQuickSuccessionEachKeepAReplayAndTheNewestFiveStay) {
  TempDir dir;
  const std::string data = (dir.path / "data").string();
  for (int i = 0; i < 7; ++i) {
    PlayProcess play(data, "", 1, (dir.path / "err.txt").string());
    const int status = play.wait(std::chrono::seconds(60));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readText(dir.path / "err.txt");
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(data) / "replays")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 5u);
  for (const std::string& n : names) {
    const sky::Replay r = sky::Replay::read((fs::path(data) / "replays" / n).string());
    EXPECT_EQ(r.ending, sky::Replay::Ending::Finished) << n;
    EXPECT_EQ(r.frames.size(), 1u) << n;
  }
}

}  // namespace
}  // namespace skytoss::testing

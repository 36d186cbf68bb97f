// `skytoss replay`: plays a recorded replay back, headless or in a window, and can verify it frame by frame.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/Commands.h"
#include "game/Game.h"
#include "platform/core/Errors.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/services/WallClock.h"

namespace skytoss {

namespace {

/// A folder that goes away with the playback: the recording's save data is restored into it.
struct TempDataDir {
  std::string path;
  // mkdtemp writes the unique ending over the X's in its argument, so it needs a mutable copy. The
  // path is taken only once the folder exists; when the constructor throws, the destructor does
  // not run and nothing is removed.
  TempDataDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skytoss-replay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw sky::Error("cannot make a folder for the replay's save data");
    path = pattern;
  }
  // Uses the error_code form because an exception must not leave a destructor: a folder that
  // cannot be removed does not turn a finished playback into a failure.
  ~TempDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Local time readings must come out as they did, whatever the zone of this machine.
void useRecordedTimeZone(const sky::Replay& replay) {
  // The offsets are compared at the recording's first clock reading, since a zone's offset can
  // change with the date. A recording without readings is compared at the epoch.
  const int64_t first = replay.setup.wallReadings.empty() ? 0 : replay.setup.wallReadings.front();
  const sky::WallClock::Universal at(std::chrono::duration_cast<sky::WallClock::Duration>(std::chrono::nanoseconds(first)));
  if (sky::WallClock::localOffsetAt(at).count() == replay.utcOffsetSeconds) return;
  // Wide enough for any offset a file holds (the reader bounds it to a day), so negating cannot overflow.
  const int64_t west = -static_cast<int64_t>(replay.utcOffsetSeconds);  // POSIX zones count hours west of Greenwich
  const int64_t a = west < 0 ? -west : west;
  char rule[64];
  // An offset of 19800 s (5:30 east) gives west = -19800, a = 19800 and the rule RPL-05:30:00; an
  // offset of -3600 s gives RPL+01:00:00.
  std::snprintf(rule, sizeof rule, "RPL%c%02lld:%02lld:%02lld", west < 0 ? '-' : '+', static_cast<long long>(a / 3600),
                static_cast<long long>(a / 60 % 60), static_cast<long long>(a % 60));
  sky::WallClock::setTimeZoneRules(rule);
}

}  // namespace

// Returns 1 when the recording cannot be read or does not match this program and its content, when
// playing it throws a sky::Error, or when verify finds a difference; otherwise 0. The time zone is
// set before the host is made, so the host starts out under the recorded offset.
int runReplay(const CommonOptions& common, const ReplayOptions& options) {
  sky::Replay replay;
  try {
    // A session that crashed or was killed left the frames it had written: they play.
    replay = sky::Replay::read(options.file, true);
    sky::checkReplayMatches(replay, SKYTOSS_VERSION, sky::hashContentFolder(common.contentDir));
  } catch (const sky::Error& e) {
    std::fprintf(stderr, "skytoss: %s\n", terminalText(e.what()).c_str());
    return 1;
  }
  std::printf("Replay '%s' (%s): %zu frames, %.1f s, seed %llu.\n", terminalText(options.file).c_str(),
              terminalText(replay.label).c_str(), replay.frames.size(), replay.seconds(),
              static_cast<unsigned long long>(replay.seed));
  if (replay.ending != sky::Replay::Ending::Finished)
    std::printf("The recording ends early: %s; it plays up to there.\n", replay.endNote.c_str());
  useRecordedTimeZone(replay);

  try {
    // Declared before the host and so destroyed after it: the folder stays in place for as long as
    // the host exists.
    TempDataDir data;
    sky::ReplayPlayer::prepareDataDir(replay, data.path);
    sky::HostOptions hostOptions;
    hostOptions.dataDir = data.path;
    hostOptions.contentDir = common.contentDir;
    hostOptions.seed = replay.seed;

    std::unique_ptr<sky::RenderSurface> surface;  // outlives the host
    std::unique_ptr<sky::Host> host;
    if (options.window) {
      sky::WindowOptions window;
      window.liveInput = false;
      host = makeWindowGameHost(hostOptions, window);
    } else {
      if (!options.screenshots.empty()) {
        std::filesystem::create_directories(options.screenshots);
        surface = sky::createOffscreenSurface(540, 960);
      }
      host = makeHeadlessGameHost(hostOptions, surface.get());
    }
    host->runtime().makeCurrent();
    sky::ReplayPlayer player(*host, replay);
    auto shoot = [&](int64_t frame) {
      if (!surface) return;
      char name[64];
      // The number is padded to six digits so that file names sort in frame order: frame 60 is
      // frame000060.png.
      std::snprintf(name, sizeof name, "frame%06lld.png", static_cast<long long>(frame));
      sky::Renderer::current().screenshot((std::filesystem::path(options.screenshots) / name).string());
    };
    player.start();
    auto due = std::chrono::steady_clock::now();
    while (player.framesPlayed() < player.frameCount()) {
      if (options.window) {
        auto* window = static_cast<sky::WindowHost*>(host.get());
        if (!window->running()) break;
        // The recorded frame times add up on one deadline instead of being slept from now, so time
        // spent playing a frame causes no drift: with 16 ms frames the tenth is due 160 ms after
        // the start. After a slow frame the deadline has passed and sleep_until returns at once
        // until playback has caught up.
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(replay.frames[static_cast<size_t>(player.framesPlayed())].frameTime));
        std::this_thread::sleep_until(due);
      }
      player.playFrame();
      if (player.framesPlayed() % 60 == 0) shoot(player.framesPlayed());
      // A difference that names objects ends the playback here. One that names none lets it run
      // on, at most to the last frame.
      if (options.verify && player.difference() && (player.difference()->objects.size() || player.framesPlayed() == player.frameCount()))
        break;
    }
    shoot(player.framesPlayed());
    // Without verify the player's difference is not consulted, so it has no effect on the exit
    // code.
    if (!options.verify) {
      std::printf("Played %lld of %lld frames.\n", static_cast<long long>(player.framesPlayed()),
                  static_cast<long long>(player.frameCount()));
      return 0;
    }
    if (const sky::ReplayDifference* d = player.difference()) {
      std::printf("%s\n", terminalText(d->describe()).c_str());
      return 1;
    }
    std::printf("All %lld frames match the recording (last digest %016llx).\n", static_cast<long long>(player.frameCount()),
                static_cast<unsigned long long>(player.lastDigest()));
    return 0;
  } catch (const sky::Error& e) {
    std::fprintf(stderr, "skytoss: the replay cannot be played: %s\n", terminalText(e.what()).c_str());
    return 1;
  }
}

}  // namespace skytoss

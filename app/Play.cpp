// `skytoss play`: the game in a window.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/Commands.h"
#include "app/ProcessClock.h"
#include "platform/audio/AudioDevice.h"
#include "game/Game.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Texture.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/DataDirLock.h"
#include "platform/window/Display.h"
#include "platform/window/WindowHost.h"

namespace skytoss {

namespace {

int msSinceStart() { return static_cast<int>(msSinceProcessStart()); }

// No name means scene 0. An unknown name prints the scenes there are and gives -1, which runPlay
// turns into exit code 2.
int startScene(sky::SceneManager& scenes, const std::string& name) {
  if (name.empty()) return 0;
  const int index = scenes.indexOf(name);
  if (index >= 0) return index;
  std::fprintf(stderr, "skytoss: no scene named '%s' in the scene list; it has:", name.c_str());
  for (int i = 0; i < scenes.sceneCount(); ++i) std::fprintf(stderr, " %s", scenes.sceneName(i).c_str());
  std::fprintf(stderr, "\n");
  return -1;
}

/// The icon is content like any image; a window without one still plays.
void setWindowIcon(sky::WindowHost& host, const std::string& contentDir) {
  try {
    auto icon = sky::Texture::load((std::filesystem::path(contentDir) / "ui" / "icon.png").string());
    host.setIcon(icon->width(), icon->height(), icon->pixels().data());
  } catch (const sky::Error& e) {
    sky::Log::warning(std::string("The window has no icon: ") + e.what());
  }
}

// The last sessions' replays stay in the data folder, so a bug report can attach them. Each is
// written as the session runs, so a crash or a kill keeps what came before it.
constexpr size_t keptReplays = 5;

namespace fs = std::filesystem;

/// A name no earlier session has: the time to the millisecond, and a number when that is taken.
fs::path newReplayName(const fs::path& dir) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char stamp[48];
  std::strftime(stamp, sizeof stamp, "session-%Y%m%d-%H%M%S", &tm);
  char base[64];
  std::snprintf(base, sizeof base, "%s-%03d", stamp, ms);
  std::error_code ec;
  for (int n = 1;; ++n) {
    const fs::path p = dir / (std::string(base) + (n == 1 ? "" : "-" + std::to_string(n)) + ".skyreplay");
    if (!fs::exists(fs::symlink_status(p, ec))) return p;
  }
}

/// Leaves the newest `keep` replays of earlier sessions.
void pruneReplays(const fs::path& dir, size_t keep) {
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".skyreplay") files.push_back(it->path());
    else if (it->path().extension() == ".part") fs::remove(it->path(), ec);  // a session killed before its first frame
  std::sort(files.begin(), files.end());  // the names sort by time
  for (size_t i = 0; i + keep < files.size(); ++i) fs::remove(files[i], ec);
}

/// The file that names the running session's replay; left behind, it says the session never closed.
fs::path sessionMarker(const std::string& dataDir) { return fs::path(dataDir) / "session.running"; }

/// Says how the last session ended when it did not close: the replay it left names the crash.
void reportUnclosedSession(const std::string& dataDir) {
  std::error_code ec;
  const fs::path marker = sessionMarker(dataDir);
  if (!fs::is_regular_file(fs::symlink_status(marker, ec))) return;
  std::string replayPath;
  {
    std::ifstream in(marker);
    std::getline(in, replayPath);
  }
  std::string text;
  try {
    const sky::Replay last = sky::Replay::read(replayPath, true);
    text = std::string("The last session ") +
           (last.ending == sky::Replay::Ending::Crashed ? "ended in a crash" : "did not close (it was stopped or it crashed)") +
           "; its replay is " + terminalText(replayPath) + " (" + std::to_string(last.frames.size()) + " frames).";
  } catch (const sky::Error&) {
    text = "The last session did not close, before its first frame; it left no replay.";
  }
  std::fprintf(stderr, "skytoss: %s\n", text.c_str());
  sky::Log::warning(text);
  fs::remove(marker, ec);
}

/// The session's replay in the data folder and, when asked, in `record`, both written as it goes.
void streamReplays(sky::ReplayRecorder& recorder, const std::string& dataDir, const std::string& record) {
  std::error_code ec;
  const fs::path dir = fs::path(dataDir) / "replays";
  fs::create_directories(dir, ec);
  pruneReplays(dir, keptReplays - 1);  // this session's is the last one kept
  const fs::path kept = newReplayName(dir);
  try {
    recorder.streamTo(kept.string());
    // Written without following a link planted in the folder.
    const std::string line = kept.string() + "\n";
    const int fd = ::open(sessionMarker(dataDir).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        sky::Log::warning("The session marker was not written: " + std::string(std::strerror(errno)));
      ::close(fd);
    }
  } catch (const sky::Error& e) {
    sky::Log::warning(std::string("The session's replay is not kept: ") + e.what());
  }
  if (!record.empty()) recorder.streamTo(record);
}

}  // namespace

int runPlay(const CommonOptions& common, const PlayOptions& options) {
  // Without a screen the window would open on an invisible driver and the game would run unseen.
  const sky::DisplayCheck display = sky::checkDisplay();
  if (!display.error.empty()) {
    std::fprintf(stderr, "skytoss: cannot start video for the game window: %s\n", display.error.c_str());
    return 1;
  }
  if (!display.visible && !display.askedFor) {
    std::fprintf(stderr,
                 "skytoss: there is no display to show the game window on (video driver '%s'); "
                 "`skytoss autoplay` lets the bot play without one.\n",
                 display.driver.c_str());
    return 1;
  }
  sky::HostOptions hostOptions;
  hostOptions.dataDir = common.dataDir;
  hostOptions.contentDir = common.contentDir;
  hostOptions.seed = common.seed;
  sky::WindowOptions window;
  window.fullscreen = options.fullscreen;
  std::unique_ptr<sky::DataDirLock> lock;
  if (!lockDataDir(common, lock)) return 1;
  std::unique_ptr<sky::WindowHost> host;
  try {
    host = makeWindowGameHost(hostOptions, window);
  } catch (const sky::ContentError& e) {
    return contentFailure(e);
  } catch (const sky::Error& e) {
    std::fprintf(stderr, "skytoss: cannot open the game window: %s\n", e.what());
    return 1;
  }
  sky::Log::info("Window and renderer ready " + std::to_string(msSinceStart()) + " ms after start.");
  host->runtime().makeCurrent();
  sky::SceneManager& scenes = sky::SceneManager::current();
  setWindowIcon(*host, scenes.content().contentDir());
  if (sky::AudioDevice* audio = sky::AudioDevice::find()) audio->setMasterVolume(options.volume / 100.0f);
  const int index = startScene(scenes, options.scene);
  if (index < 0) return 2;
  reportUnclosedSession(common.dataDir);
  sky::ReplayRecorder recorder(*host, {SKYTOSS_VERSION, common.contentDir, "play session", index});
  sky::markCrashesInReplayStreams();
  try {
    streamReplays(recorder, common.dataDir, options.record);
  } catch (const sky::Error& e) {
    std::fprintf(stderr, "skytoss: %s\n", e.what());
    return 1;
  }
  try {
    scenes.loadSceneNow(index);
    sky::Log::info("Scene '" + scenes.sceneName(index) + "' loaded " + std::to_string(msSinceStart()) + " ms after start.");
  } catch (const sky::ContentError& e) {
    return contentFailure(e);
  } catch (const sky::Error& e) {
    std::fprintf(stderr, "skytoss: cannot load scene %d: %s\n", index, e.what());
    return 1;
  }

  int64_t frames = 0;
  while (host->running() && (options.frames <= 0 || frames < options.frames)) {
    host->step();
    ++frames;
    if (frames == 1) logFirstFrame("drawn");
    if (host->input().keyPressed(sky::Key::Escape)) break;
  }
  // A closed window has already told the game; ESC and --frames tell it here.
  if (host->running()) host->notifyQuitting();
  recorder.finish();
  std::error_code ec;
  fs::remove(sessionMarker(common.dataDir), ec);
  return 0;
}

}  // namespace skytoss

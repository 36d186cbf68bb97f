// `skytoss play`: the game in a window.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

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

// The last sessions' replays stay in the data folder, so a bug report can attach them.
constexpr size_t keptReplays = 5;

// Writes the replay under a name made from the current UTC time, then deletes the oldest ones
// beyond keptReplays. Trouble here is at most a warning and never changes the outcome of the
// session.
void keepReplay(const sky::Replay& replay, const std::string& dataDir) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(dataDir) / "replays";
  std::error_code ec;
  fs::create_directories(dir, ec);
  char name[64];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  // Year first and every part padded with zeros, so sorting the names as text sorts them by time.
  std::strftime(name, sizeof name, "session-%Y%m%d-%H%M%S.skyreplay", &tm);
  try {
    replay.write((dir / name).string());
  } catch (const sky::Error& e) {
    sky::Log::warning(std::string("The session's replay was not kept: ") + e.what());
    // Leaves before the clean-up, so a failed write does not cost an older replay.
    return;
  }
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".skyreplay") files.push_back(it->path());
  std::sort(files.begin(), files.end());  // the names sort by time
  // With 7 files, 0 and 1 are removed. Adding on the left avoids size() - keptReplays, which would
  // wrap round to a huge number with fewer than five files.
  for (size_t i = 0; i + keptReplays < files.size(); ++i) fs::remove(files[i], ec);
}

}  // namespace

// Returns 0 after a played session, 1 when something cannot be opened, loaded or written, 2 for an
// unknown scene, and contentFailure's own code for content errors.
int runPlay(const CommonOptions& common, const PlayOptions& options) {
  // Without a screen the window would open on an invisible driver and the game would run unseen.
  const sky::DisplayCheck display = sky::checkDisplay();
  if (!display.error.empty()) {
    std::fprintf(stderr, "skytoss: cannot start video for the game window: %s\n", display.error.c_str());
    return 1;
  }
  // An invisible driver is accepted only when it was asked for.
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
  // Declared before the host, so it is destroyed after it and the data folder stays locked until
  // the host is gone.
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
  // The option is a percentage: 50 becomes 0.5. Without an audio device there is nothing to set.
  if (sky::AudioDevice* audio = sky::AudioDevice::find()) audio->setMasterVolume(options.volume / 100.0f);
  const int index = startScene(scenes, options.scene);
  if (index < 0) return 2;
  // Made once the scene is known but before it loads, so the recorder is in place for the load as
  // well as for the frames.
  sky::ReplayRecorder recorder(*host, {SKYTOSS_VERSION, common.contentDir, "play session", index});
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
  // A frame limit of 0 or less means no limit.
  while (host->running() && (options.frames <= 0 || frames < options.frames)) {
    host->step();
    ++frames;
    if (frames == 1) logFirstFrame("drawn");
    // Tested after the step, so the frame that saw the key is complete and counted.
    if (host->input().keyPressed(sky::Key::Escape)) break;
  }
  // A closed window has already told the game; ESC and --frames tell it here.
  if (host->running()) host->notifyQuitting();
  // Finished only after the game has been told that it is quitting.
  const sky::Replay replay = recorder.finish();
  // Kept before the requested copy is written, so a bad path in options.record still leaves the
  // session's replay in the data folder.
  keepReplay(replay, common.dataDir);
  if (!options.record.empty()) {
    try {
      replay.write(options.record);
    } catch (const sky::Error& e) {
      std::fprintf(stderr, "skytoss: %s\n", e.what());
      return 1;
    }
  }
  return 0;
}

}  // namespace skytoss

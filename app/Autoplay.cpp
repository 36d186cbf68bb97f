// `skytoss autoplay`: the bot plays level plays on a headless host, optionally drawing offscreen.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/Bot.h"
#include "app/Commands.h"
#include "game/Game.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/scene/SceneManager.h"

namespace skytoss {

namespace {

bool makeFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) std::fprintf(stderr, "skytoss: cannot create '%s': %s\n", dir.c_str(), ec.message().c_str());
  return !ec;
}

}  // namespace

int runAutoplay(const CommonOptions& common, const AutoplayOptions& options) {
  sky::HostOptions hostOptions;
  hostOptions.dataDir = common.dataDir;
  hostOptions.contentDir = common.contentDir;
  hostOptions.seed = common.seed;
  std::unique_ptr<sky::RenderSurface> surface;  // outlives the host
  if (!options.screenshots.empty()) {
    if (!makeFolder(options.screenshots)) return 1;
    try {
      surface = sky::createOffscreenSurface(540, 960);
    } catch (const sky::Error& e) {
      std::fprintf(stderr, "skytoss: no offscreen GL for screenshots: %s\n", e.what());
      return 1;
    }
  }
  if (!options.record.empty() && !makeFolder(options.record)) return 1;

  // Recording gives every level play a host of its own, as if the program started anew for it, so
  // each replay file stands alone: its start is the save data, the seed and the content.
  std::unique_ptr<sky::HeadlessHost> host;
  std::unique_ptr<sky::ReplayRecorder> recorder;
  std::unique_ptr<Bot> bot;
  int play = 0;
  auto start = [&]() -> bool {
    bot.reset();
    recorder.reset();
    host.reset();
    sky::HostOptions o = hostOptions;
    if (!options.record.empty()) o.seed = hostOptions.seed + static_cast<uint64_t>(play > 0 ? play - 1 : 0);
    host = makeHeadlessGameHost(o, surface.get());
    host->runtime().makeCurrent();
    if (!options.record.empty())
      recorder = std::make_unique<sky::ReplayRecorder>(
          *host, sky::RecordingInfo{SKYTOSS_VERSION, common.contentDir, "autoplay level play " + std::to_string(play), 0});
    try {
      sky::SceneManager::current().loadSceneNow(0);
    } catch (const sky::Error& e) {
      std::fprintf(stderr, "skytoss: cannot load scene 0: %s\n", e.what());
      return false;
    }
    BotOptions botOptions;
    botOptions.skill = options.skill;
    botOptions.seed = o.seed;
    bot = std::make_unique<Bot>(*host, botOptions);
    if (surface) {
      bot->onMoment([&](BotMoment m) {
        char name[64];
        std::snprintf(name, sizeof name, "play%02d-%s.png", play, botMomentName(m));
        const std::string path = (std::filesystem::path(options.screenshots) / name).string();
        try {
          sky::Renderer::current()->screenshot(path);
        } catch (const sky::Error& e) {
          std::fprintf(stderr, "skytoss: %s\n", e.what());
        }
      });
    }
    return true;
  };
  if (options.record.empty() && !start()) return 1;

  int finished = 0, tops = 0, rocks = 0, upgrades = 0, firstCoins = 0, lastCoins = 0;
  float best = 0;
  double cpu = 0;
  for (play = 1; play <= options.levels; ++play) {
    if (!options.record.empty() && !start()) return 1;
    const std::clock_t begin = std::clock();
    const LevelPlayReport r = bot->playOne();
    cpu += static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
    std::printf("%s\n", describe(r).c_str());
    std::fflush(stdout);
    if (recorder) {
      char name[64];
      std::snprintf(name, sizeof name, "play%03d.skyreplay", play);
      const std::string path = (std::filesystem::path(options.record) / name).string();
      try {
        recorder->finish().write(path);
      } catch (const sky::Error& e) {
        std::fprintf(stderr, "skytoss: %s\n", e.what());
        return 1;
      }
    }
    if (play == 1) firstCoins = r.coinsBefore;
    if (!r.finished) break;
    ++finished;
    (r.reachedTop ? tops : rocks)++;
    upgrades += static_cast<int>(r.upgradesBought.size());
    lastCoins = r.coinsAfter;
    if (r.heightGoal > best) best = r.heightGoal;
  }
  const size_t errors = sky::Log::errors().size();
  std::printf("%d of %d level plays finished: %d reached the top, %d hit a rock; best height %d; coins %d -> %d; "
              "%d upgrades bought; %.3f s CPU per level play; %zu logged errors.\n",
              finished, options.levels, tops, rocks, static_cast<int>(best), firstCoins, lastCoins, upgrades,
              finished ? cpu / finished : 0.0, errors);
  return finished == options.levels && errors == 0 ? 0 : 1;
}

}  // namespace skytoss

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
#include "platform/scene/SceneManager.h"

namespace skytoss {

int runAutoplay(const CommonOptions& common, const AutoplayOptions& options) {
  sky::HostOptions hostOptions;
  hostOptions.dataDir = common.dataDir;
  hostOptions.contentDir = common.contentDir;
  hostOptions.seed = common.seed;
  std::unique_ptr<sky::RenderSurface> surface;  // outlives the host
  if (!options.screenshots.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.screenshots, ec);
    if (ec) {
      std::fprintf(stderr, "skytoss: cannot create '%s': %s\n", options.screenshots.c_str(), ec.message().c_str());
      return 1;
    }
    try {
      int width = 540, height = 960;
      std::sscanf(options.size.c_str(), "%dx%d", &width, &height);
      surface = sky::createOffscreenSurface(width, height);
    } catch (const sky::Error& e) {
      std::fprintf(stderr, "skytoss: no offscreen GL for screenshots: %s\n", e.what());
      return 1;
    }
  }
  std::unique_ptr<sky::HeadlessHost> host = makeHeadlessGameHost(hostOptions, surface.get());
  host->runtime().makeCurrent();
  try {
    sky::SceneManager::current().loadSceneNow(0);
  } catch (const sky::Error& e) {
    std::fprintf(stderr, "skytoss: cannot load scene 0: %s\n", e.what());
    return 1;
  }

  BotOptions botOptions;
  botOptions.skill = options.skill;
  botOptions.seed = common.seed;
  Bot bot(*host, botOptions);
  int play = 0;
  if (surface) {
    bot.onMoment([&](BotMoment m) {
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

  int finished = 0, tops = 0, rocks = 0, upgrades = 0, firstCoins = 0, lastCoins = 0;
  float best = 0;
  double cpu = 0;
  for (play = 1; play <= options.levels; ++play) {
    const std::clock_t start = std::clock();
    const LevelPlayReport r = bot.playOne();
    cpu += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("%s\n", describe(r).c_str());
    std::fflush(stdout);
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

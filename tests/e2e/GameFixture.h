// The shipped game on a headless host over a temporary data dir, started at the loader as the program does.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Bot.h"
#include "game/Game.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/render/RenderSurface.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/WallClock.h"
#include "platform/store/SettingsStore.h"
#include "progression/PersistedKeys.h"
#include "support/TempDir.h"

namespace skytoss::testing {

/// A screen to draw on: its name in test names and its drawable's size in pixels.
struct ScreenSize {
  const char* name;
  int width, height;
};
inline void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.name << " " << s.width << "x" << s.height; }

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { sky::Log::clear(); }
  void TearDown() override { host.reset(); }

  /// A fresh host on the data dir (a start of the program), optionally drawing onto `surface`.
  void openGame(uint64_t seed = 7, sky::RenderSurface* surface = nullptr) {
    host.reset();
    sky::HostOptions o;
    o.dataDir = data.str();
    o.contentDir = SKYTOSS_SOURCE_CONTENT;
    o.seed = seed;
    host = makeHeadlessGameHost(o, surface);
    host->runtime().makeCurrent();
    // A scene read on the worker thread is built in the frame that asked for it, as in `autoplay`: how
    // many frames a load took would otherwise depend on how busy the machine is, and every tween, timer
    // and random draw after it with it, so two runs would not draw the same pictures.
    sky::SceneManager::current().setAsyncLoadsFinishInFrame(true);
    // A still clock: no time passes away from the game, so offline earnings never pay in between.
    sky::WallClock::current().setNow(sky::WallClock::Universal(std::chrono::hours(24 * 365 * 55)));
  }

  /// How many level scenes the shipped scene list holds after the loader (they are scenes 1 .. n).
  static int levelSceneCount() {
    std::ifstream in(std::string(SKYTOSS_SOURCE_CONTENT) + "/scenes.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const nlohmann::json list = nlohmann::json::parse(ss.str());
    int n = 0;
    for (const auto& e : list.at("scenes")) {
      const std::string path = e.is_string() ? e.get<std::string>() : e.value("path", "");
      if (path.rfind("scenes/Level", 0) == 0) ++n;
    }
    return n;
  }

  /// Starts at the loader scene, as the program does.
  void startAtLoader() { sky::SceneManager::current().loadSceneNow(0); }

  /// Saves a player past the first level (which opens without the shop) whose next level scene is `scene`.
  static void savePastTheFirstLevel(int scene) {
    namespace keys = PersistedKeys;
    sky::Settings::setInt(keys::start, 1);
    sky::Settings::setInt(keys::currentLevel, 2);
    sky::Settings::setInt(keys::nextLevel, 3);
    sky::Settings::setInt(keys::sceneIndex, scene);
  }

  /// That player's start at the loader.
  void startPastTheFirstLevel(int scene) {
    savePastTheFirstLevel(scene);
    startAtLoader();
  }

  /// A bot that stops the gauge at its centre and buys nothing, so its level play goes the same way each time.
  static BotOptions steadyBotOptions() {
    BotOptions options;
    options.skill = 1;
    options.buyUpgrades = false;
    return options;
  }

  /// Runs frames until `done` holds, for at most 30 s.
  template <class F>
  bool runUntilLoaded(F&& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      host->step();
    }
    return true;
  }

  TempDir data;
  std::unique_ptr<sky::HeadlessHost> host;
};

}  // namespace skytoss::testing

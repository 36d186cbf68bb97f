// A headless host with the real platform services on a temporary data dir, and small scene builders.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "level_play/HapticManager.h"
#include "level_play/LevelPlayTypes.h"
#include "level_play/PowerBar.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/services/Haptics.h"
#include "platform/services/WallClock.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/PlatformServices.h"
#include "platform/store/SettingsStore.h"
#include "progression/EconomyManager.h"
#include "progression/ProgressionTypes.h"
#include "progression/UpgradeManager.h"
#include "screens/ScreensTypes.h"
#include "support/MakeComponent.h"
#include "support/TempDir.h"

namespace sky::testing {

using namespace skytoss;

/// A catalogue with a strength ladder and an "Offline Earnings" ladder (level 1 is position 1).
inline std::shared_ptr<UpgradeConfigScriptableObject> makeCatalogue() {
  auto c = std::make_shared<UpgradeConfigScriptableObject>();
  c->upgradeConfigData.push_back({"Strength", "Throw higher", 0, {{0.5f, 5}, {1.0f, 100}, {1.5f, 250}, {2.0f, 1500}, {2.5f, 3000}}});
  c->upgradeConfigData.push_back({"Offline Earnings", "Earn while away", 0, {{0.5f, 50}, {1.0f, 200}, {1.5f, 400}, {2.0f, 800}}});
  c->upgradeConfigData.push_back({"Speed", "Steer faster", 0, {{1.0f, 10}, {1.2f, 30}, {1.4f, 60}}});
  return c;
}

/// Registers the types scenes of these tests use, once per process.
inline void registerTypesOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerPlatformTypes();
    skytoss::registerLevelPlayTypes();
    registerProgressionTypes();
    registerScreensTypes();
  });
}

/// The loader scene: a persistent "Common" object with the loader (totalLevels 5), the level counters,
/// haptics and the outcome screens, and level scenes 1..4 that each hold one object named "Level k".
inline std::map<std::string, std::string> gameContent(int totalLevels = 5, bool isDebug = false, int levelIndex = 0) {
  std::map<std::string, std::string> files;
  std::string list = R"({"scenes": ["scenes/Loader.json")";
  for (int k = 1; k < 5; ++k) list += ", \"scenes/Level" + std::to_string(k) + ".json\"";
  files["scenes.json"] = list + "]}";
  files["scenes/Loader.json"] = R"({"name": "Loader", "objects": [
    {"id": "common", "name": "Common", "components": [
      {"type": "LevelLoader", "fields": {"loadingScreen": {"ref": "loading"}, "totalLevels": )" +
                                std::to_string(totalLevels) + R"(, "isDebug": )" + (isDebug ? "true" : "false") +
                                R"(, "levelIndex": )" + std::to_string(levelIndex) + R"(}},
      {"type": "LevelingSystem", "fields": {"CurrentLevelText": {"ref": "cur", "component": "Text"},
                                            "nextLevelText": {"ref": "next", "component": "Text"}}},
      {"type": "HapticManager"},
      {"type": "CoreLoopUi", "fields": {"commonLevel": {"ref": "common"}, "WinPanel": {"ref": "win"},
                                        "deathPanel": {"ref": "death"}, "hudCanvas": {"ref": "hud"}}}]},
    {"id": "loading", "name": "LoadingScreen", "parent": "common"},
    {"id": "cur", "name": "CurrentLevel", "parent": "common", "components": [{"type": "Text"}]},
    {"id": "next", "name": "NextLevel", "parent": "common", "components": [{"type": "Text"}]},
    {"id": "win", "name": "WinPanel", "parent": "common", "active": false},
    {"id": "death", "name": "DeathPanel", "parent": "common", "active": false},
    {"id": "hud", "name": "Hud", "parent": "common"}]})";
  for (int k = 1; k < 5; ++k)
    files["scenes/Level" + std::to_string(k) + ".json"] =
        R"({"objects": [{"id": "m", "name": "Level )" + std::to_string(k) +
        R"(", "components": [{"type": "PlayFromAnyScene"}]}]})";
  return files;
}

/// A host per test; a second one (a restart) can be opened on the same data dir.
class ProgressionTest : public ::testing::Test {
 protected:
  ProgressionTest() {
    registerTypesOnce();
    openHost();
  }
  ~ProgressionTest() override { WallClock::setTimeZoneRules("UTC0"); }

  void SetUp() override {
    Log::clear();
    WallClock::setTimeZoneRules("UTC0");
  }

  /// Replaces the host by a fresh one on the same data dir, as a restart of the game does.
  void openHost() {
    host.reset();
    HostOptions o;
    o.dataDir = dir.path.string();
    o.contentDir = contentDir;
    host = std::make_unique<HeadlessHost>(o);
    installPlatformServices(*host);
  }

  /// Writes content files into a folder of their own and reopens the host on it.
  void useContent(const std::map<std::string, std::string>& files) {
    contentDir = (content.path / ("c" + std::to_string(++contentVersion))).string();
    for (const auto& [path, text] : files) {
      const std::filesystem::path file = std::filesystem::path(contentDir) / path;
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file) << text;
    }
    openHost();
  }
  /// Runs frames until `done` holds; the asynchronous scene load reads on a worker thread, so frames are
  /// paced a millisecond apart, for at most 10 s of real time.
  bool runUntilLoaded(const std::function<bool()>& done) {
    for (int i = 0; i < 10000; ++i) {
      if (done()) return true;
      host->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  /// The root object named `name` that is alive now, or nullptr.
  SceneObject* alive(const std::string& name) { return rt().findByName(name); }

  Runtime& rt() { return host->runtime(); }
  SettingsStore& store() { return SettingsStore::current(); }
  RecordingHaptics& haptics() { return dynamic_cast<RecordingHaptics&>(Haptics::current()); }
  int softPulses() { return testing::softPulses(haptics()); }

  /// Adds a T to a new object; `setup` fills its fields before its created hook runs.
  template <class T>
  T& make(const std::string& name, std::function<void(T&)> setup = {}, Transform* parent = nullptr) {
    return makeComponent<T>(rt(), name, setup, parent);
  }

  /// The wallet, a power bar at `power` and an upgrade manager over `catalogue`.
  UpgradeManager& makeEconomy(float power = 0) {
    make<EconomyManager>("Wallet");
    // Only the bar's power is wanted here: it stays disabled, so it never swings or takes a tap.
    make<PowerBar>("PowerBar", [power](PowerBar& p) { p.currentPower = power; }).setEnabled(false);
    make<HapticManager>("Haptics");
    return make<UpgradeManager>("Upgrades", [this](UpgradeManager& m) { m.upgradeConfig = catalogue; });
  }

  TempDir dir;
  TempDir content;
  std::string contentDir;
  int contentVersion = 0;
  std::unique_ptr<HeadlessHost> host;
  std::shared_ptr<UpgradeConfigScriptableObject> catalogue = makeCatalogue();
};

}  // namespace sky::testing

// A headless host with the real platform services on a temporary data dir, and small scene builders.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "level_play/HapticManager.h"
#include "level_play/PowerBar.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/services/Haptics.h"
#include "platform/services/WallClock.h"
#include "platform/setup/PlatformServices.h"
#include "platform/store/SettingsStore.h"
#include "progression/EconomyManager.h"
#include "progression/UpgradeManager.h"

namespace sky::testing {

/// A fresh folder under the system's temporary folder, removed at the end.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "skytoss-progression-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

/// A catalogue with a strength ladder and an "Offline Earnings" ladder (level 1 is position 1).
inline std::shared_ptr<UpgradeConfigScriptableObject> makeCatalogue() {
  auto c = std::make_shared<UpgradeConfigScriptableObject>();
  c->upgradeConfigData.push_back({"Strength", "Throw higher", 0, {{0.5f, 5}, {1.0f, 100}, {1.5f, 250}, {2.0f, 1500}}});
  c->upgradeConfigData.push_back({"Offline Earnings", "Earn while away", 0, {{0.5f, 50}, {1.0f, 200}, {1.5f, 400}, {2.0f, 800}}});
  c->upgradeConfigData.push_back({"Speed", "Steer faster", 0, {{1.0f, 10}, {1.2f, 30}}});
  return c;
}

/// A host per test; a second one (a restart) can be opened on the same data dir.
class ProgressionTest : public ::testing::Test {
 protected:
  ProgressionTest() { openHost(); }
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
    host = std::make_unique<HeadlessHost>(o);
    installPlatformServices(*host);
  }

  Runtime& rt() { return host->runtime(); }
  SettingsStore& store() { return SettingsStore::current(); }
  RecordingHaptics& haptics() { return dynamic_cast<RecordingHaptics&>(Haptics::current()); }
  int softPulses() {
    int n = 0;
    for (const auto& p : haptics().pulses()) n += p.kind == HapticKind::SoftImpact;
    return n;
  }

  /// Adds a T to a new object; `setup` fills its fields before its created hook runs.
  template <class T>
  T& make(const std::string& name, std::function<void(T&)> setup = {}, Transform* parent = nullptr) {
    rt().beginBatch();
    T& c = rt().createObject(name, parent).template addComponent<T>();
    if (setup) setup(c);
    rt().endBatch();
    return c;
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
  std::unique_ptr<HeadlessHost> host;
  std::shared_ptr<UpgradeConfigScriptableObject> catalogue = makeCatalogue();
};

}  // namespace sky::testing

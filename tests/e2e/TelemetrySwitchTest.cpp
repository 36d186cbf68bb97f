// The player's switch for sharing play data, on the real game with an outbox: a tap flips it, the
// choice holds across a restart, and while it is off no event is kept.
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Bot.h"
#include "e2e/GameFixture.h"
#include "level_play/PowerBar.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/services/Telemetry.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectBox.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "progression/PersistedKeys.h"
#include "screens/TelemetrySwitch.h"

namespace skytoss::testing {
namespace {

namespace fs = std::filesystem;
namespace keys = skytoss::PersistedKeys;

/// Rows in the outbox file; -1 when it cannot be read.
long outboxRows(const fs::path& db) {
  sqlite3* c = nullptr;
  long n = -1;
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, "SELECT count(*) FROM outbox", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      n = static_cast<long>(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return n;
}

class TelemetrySwitchTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    saved = sky::Telemetry::processConfig();
    sky::TelemetryConfig c;
    c.endpoint = "http://127.0.0.1:1";  // nothing listens there: every event stays in the outbox
    c.build = "test";
    c.platform = "test";
    sky::Telemetry::configureProcess(c);
  }
  void TearDown() override {
    GameTest::TearDown();
    sky::Telemetry::configureProcess(saved);
  }

  /// A start of the program, up to the first level play with its shop filled in.
  void startToTheShop() {
    openGame(5, surface.get());
    sky::Renderer::current().setDrawsEveryFrame(false);
    // Past the first level, which opens without the shop.
    if (!sky::Settings::has(keys::currentLevel)) savePastTheFirstLevel(2);
    startAtLoader();
    ASSERT_TRUE(runUntilLoaded([] { return TelemetrySwitch::instance.tryGet() && PowerBar::instance.tryGet(); }))
        << "no level play with the switch";
    for (int i = 0; i < 20; ++i) host->step();
  }

  TelemetrySwitch& theSwitch() { return *TelemetrySwitch::instance; }
  std::string reads() { return theSwitch().stateText->text; }

  void tapTheSwitch() {
    const sky::SceneObject& control = *theSwitch().control;
    ASSERT_TRUE(control.activeInHierarchy()) << "the switch is not shown";
    const auto corners = sky::worldCorners(control.transform());
    const sky::Vector2 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    sky::UiSystem& ui = *sky::UiSystem::find();
    ASSERT_NE(ui.widgetAt(centre), nullptr) << "nothing takes a tap on the switch";
    const float scale = ui.screenSize().x / sky::Canvas::ReferenceWidth;
    host->script().tap({centre.x * scale, centre.y * scale});
    for (int i = 0; i < 4; ++i) host->step();
  }

  std::unique_ptr<sky::RenderSurface> surface = sky::createOffscreenSurface(1280, 720);
  fs::path outbox() const { return data.path / sky::Telemetry::fileName; }
  sky::TelemetryConfig saved;
};

TEST_F(TelemetrySwitchTest, ATapFlipsTheChoiceItHoldsAcrossARestartAndOffKeepsNothing) {
  startToTheShop();
  ASSERT_TRUE(sky::Telemetry::current().active());
  EXPECT_EQ(reads(), "ON");
  EXPECT_GT(outboxRows(outbox()), 0) << "sharing on keeps the session's events";

  tapTheSwitch();
  EXPECT_FALSE(sky::Telemetry::current().playerConsent());
  EXPECT_EQ(reads(), "OFF");
  EXPECT_EQ(outboxRows(outbox()), 0) << "turning it off keeps the unsent events";
  EXPECT_FALSE(PowerBar::instance->hasStopped) << "the tap on the switch stopped the gauge";

  if (const char* dir = std::getenv("SKYTOSS_E2E_SHOTS")) {
    sky::Renderer::current().drawFrame();
    sky::Renderer::current().screenshot(std::string(dir) + "/share-switch-off.png");
  }
  // A whole level play while off: nothing is kept.
  BotOptions options;
  options.skill = 1;
  Bot bot(*host, options);
  const LevelPlayReport r = bot.playOne();
  ASSERT_TRUE(r.finished) << describe(r);
  EXPECT_EQ(outboxRows(outbox()), 0) << "a level played with sharing off was kept";

  // A restart of the program: still off, and still nothing kept.
  startToTheShop();
  EXPECT_FALSE(sky::Telemetry::current().playerConsent());
  EXPECT_EQ(reads(), "OFF");
  EXPECT_EQ(outboxRows(outbox()), 0);

  tapTheSwitch();
  EXPECT_TRUE(sky::Telemetry::current().active());
  EXPECT_EQ(reads(), "ON");
  EXPECT_GT(outboxRows(outbox()), 0) << "turned on again, the new session is kept";
  startToTheShop();
  EXPECT_TRUE(sky::Telemetry::current().playerConsent()) << "the choice to share again did not hold";
  EXPECT_EQ(reads(), "ON");
}

TEST_F(TelemetrySwitchTest, WithNoPlayDataKeptThereIsNoSwitch) {
  sky::TelemetryConfig off;
  off.enabled = false;
  sky::Telemetry::configureProcess(off);
  startToTheShop();
  EXPECT_FALSE(theSwitch().control->activeInHierarchy()) << "a switch for data that is never kept";
  EXPECT_FALSE(fs::exists(outbox()));
}

}  // namespace
}  // namespace skytoss::testing

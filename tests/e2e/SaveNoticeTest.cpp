// The game on a data folder it cannot save to: the player is told once a start, in a card that a tap
// puts away without starting the level, and by a marker on the HUD for as long as saves fail.
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "e2e/GameFixture.h"
#include "game/ScreenLayout.h"
#include "level_play/PowerBar.h"
#include "level_play/StartTheGame.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/store/FaultyDisk.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "progression/PersistedKeys.h"
#include "screens/SaveNotice.h"

namespace skytoss::testing {
namespace {

namespace keys = skytoss::PersistedKeys;

enum class Disk { Sound, ReadOnly, FullFromTheStart };

struct NoticeCase {
  const char* name;
  Disk disk;
  bool savedBefore;       ///< a save from an earlier run is in the folder
  const char* notice;     ///< what the card says; empty: no card and no marker
  int width, height;
};

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

bool shown(const sky::Ref<sky::SceneObject>& o) { return o.tryGet() && o->activeInHierarchy(); }

class SaveNoticeTest : public GameTest, public ::testing::WithParamInterface<NoticeCase> {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    faulty::install();
  }
  void TearDown() override {
    GameTest::TearDown();
    faulty::reset();
  }
  const NoticeCase c = GetParam();
  std::unique_ptr<sky::RenderSurface> surface = sky::createOffscreenSurface(c.width, c.height);

  /// Where the gauge takes a tap: a point of the 3D view above the shop and below the tutorial.
  sky::Vector2 gaugeTapPoint() const {
    const sky::UiSystem& ui = *sky::UiSystem::find();
    const float scale = ui.screenSize().x / sky::Canvas::ReferenceWidth;
    return {ui.canvasSize().x * 0.5f * scale, ui.canvasSize().y * 0.55f * scale};
  }
};

TEST_P(SaveNoticeTest, ThePlayerIsToldOnceAStartAndTheTapThatDismissesItDoesNotStartTheLevel) {
  if (c.savedBefore) {
    openGame(5);
    sky::Settings::setInt(keys::totalCoins, 120);
    host.reset();
  }
  if (c.disk == Disk::ReadOnly) faulty::setReadOnly(true);
  if (c.disk == Disk::FullFromTheStart) faulty::setFreeBytes(0);
  openGame(5, surface.get());
  sky::Renderer::current().setDrawsEveryFrame(false);
  EXPECT_EQ(sky::SettingsStore::current().notSavedNotice(), c.notice);
  startAtLoader();
  const bool told = *c.notice != 0;
  Bot bot(*host, steadyBotOptions());
  int starts = 0;
  bot.onMoment([&](BotMoment m) {
    if (m != BotMoment::LevelStart) return;
    ++starts;
    const std::string when = std::string(c.name) + ", level play " + std::to_string(starts);
    SaveNotice* notice = SaveNotice::instance.tryGet();
    ASSERT_NE(notice, nullptr) << when << ": the level has no notice";
    ASSERT_NE(notice->panel.tryGet(), nullptr) << when;
    // The marker stays all through the run; the card comes on the first level play only.
    EXPECT_EQ(shown(notice->marker), told) << when << ": the HUD marker";
    EXPECT_EQ(shown(notice->panel), told && starts == 1) << when << ": the card";
    const ScreenLayout l = screenLayout(host->runtime());
    EXPECT_EQ(l.panel("savesMarker") != nullptr, told) << when;
    const auto faults = layoutFaults(l);
    EXPECT_TRUE(faults.empty()) << when << ":" << joined(faults);
    if (!shown(notice->panel)) return;
    EXPECT_EQ(notice->panelText->text, c.notice) << when;
    ASSERT_NE(l.panel("saveNoticeCard"), nullptr) << when << ": the card is not on screen";
    EXPECT_TRUE(l.panel("saveNoticeCard")->modal) << when;
    if (const char* dir = std::getenv("SKYTOSS_E2E_SHOTS")) {
      sky::Renderer::current().drawFrame();
      sky::Renderer::current().screenshot(std::string(dir) + "/save-notice-" + c.name + ".png");
    }
    // A tap where the gauge would take it: the card goes, the level does not start.
    const sky::Vector2 at = gaugeTapPoint();
    host->script().tap(at);
    for (int i = 0; i < 5; ++i) host->step();
    EXPECT_FALSE(shown(notice->panel)) << when << ": the tap did not put the card away";
    EXPECT_FALSE(PowerBar::instance->hasStopped) << when << ": the tap on the card stopped the gauge";
    EXPECT_FALSE(StartTheGame::instance->firstClick) << when << ": the tap on the card started the level";
    EXPECT_TRUE(shown(notice->marker)) << when << ": the marker went with the card";
    EXPECT_EQ(sky::UiSystem::find()->widgetAt(sky::UiSystem::find()->screenToCanvas(at)), nullptr)
        << when << ": the tap point is not one the gauge takes";
  });
  for (int play = 0; play < 2; ++play) {
    const LevelPlayReport r = bot.playOne();
    ASSERT_TRUE(r.finished) << c.name << ": " << describe(r);
  }
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(sky::SettingsStore::current().noticeShown(), told);
}

const NoticeCase kCases[] = {
    {"SoundFolder", Disk::Sound, true, "", 1280, 720},
    {"ReadOnlyFolder", Disk::ReadOnly, true, "Progress will not be saved: the save folder cannot be written to.", 1280,
     720},
    {"ReadOnlyFolderOnANarrowPhone", Disk::ReadOnly, true,
     "Progress will not be saved: the save folder cannot be written to.", 360, 800},
    {"FullDiskOnTheFirstStart", Disk::FullFromTheStart, false, "Progress will not be saved: the disk is full.", 1280,
     720},
};
INSTANTIATE_TEST_SUITE_P(Disks, SaveNoticeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NoticeCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace skytoss::testing

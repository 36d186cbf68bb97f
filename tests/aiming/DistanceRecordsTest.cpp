// Distance records: the best distance across restarts, and the distance bar's fill and texts.
#include "AimingFixture.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/DistanceManager.h"
#include "progression/DistanceManagerUI.h"

namespace sky::testing {

using namespace skytoss;
namespace {

using DistanceRecordsTests = AimingTest;

// Covers the best distance kept in the settings and the bar that turns a distance into a fill and
// a text. A manager picks up the stored value when it is made, so a restart is played by opening
// the host again and making a new manager. The bar takes its maximum from Init, and every later
// SetCurrentDistance is measured against it. Both components can be reached through a static
// instance, which has to point at the newest one.
TEST_F(DistanceRecordsTests, ABestDistanceIsStoredAndReadByTheNextManager) {
  DistanceManager& first = make<DistanceManager>("Distance");
  EXPECT_EQ(first.bestDistance, 0.0f);
  EXPECT_EQ(DistanceManager::instance.get(), &first);
  first.SetBestDistance(12.5f);
  EXPECT_EQ(first.bestDistance, 12.5f);

  openHost();  // a restart on the same data dir
  DistanceManager& second = make<DistanceManager>("Distance");
  // The static instance has to move on to the new manager and not stay with the one from the
  // previous host.
  EXPECT_EQ(DistanceManager::instance.get(), &second);
  EXPECT_EQ(second.bestDistance, 12.5f);
  EXPECT_EQ(Settings::getFloat("BEST_DISTANCE"), 12.5f);

  // Stored as given: a lower distance replaces a higher one, the caller compares.
  callMethod(second, "SetBestDistance", 3.0f);
  openHost();
  EXPECT_EQ(make<DistanceManager>("Distance").bestDistance, 3.0f);
}

class DistanceBarTests : public AimingTest {
 protected:
  DistanceManagerUI& makeBar() {
    return make<DistanceManagerUI>("DistanceBar", [this](DistanceManagerUI& ui) {
      ui.fillImage = &rt().createObject("Fill").addComponent<Image>();
      ui.fillImage->fill = ImageFill::Horizontal;
      ui.currentTxt = &rt().createObject("Current").addComponent<Text>();
      ui.bestTxt = &rt().createObject("Best").addComponent<Text>();
      ui.maxDistanceTxt = &rt().createObject("Max").addComponent<Text>();
    });
  }
};

TEST_F(DistanceBarTests, InitWritesTheMaximumAndTheBest) {
  DistanceManagerUI& ui = makeBar();
  EXPECT_EQ(DistanceManagerUI::instance.get(), &ui);
  ui.Init(500, 450);
  EXPECT_EQ(ui.maxDistance, 500.0f);
  EXPECT_EQ(ui.best, 450.0f);
  EXPECT_EQ(ui.maxDistanceTxt->text, "500");
  EXPECT_EQ(ui.bestTxt->text, "450");
  // The best distance keeps its fraction, unlike the current distance, which is shown as a whole
  // number.
  ui.Init(500, 12.5f);
  EXPECT_EQ(ui.bestTxt->text, "12.5");
}

TEST_F(DistanceBarTests, FillAndTextAgainstAMaximumOfFiveHundred) {
  struct Row {
    float distance, fill;
    const char* text;
  };
  // The fill is the distance over 500, held between 0 and 1: 123.9 / 500 = 0.2478, and 800 / 500 =
  // 1.6 becomes 1. The text is not held to that range and only loses its fraction towards zero, so
  // 123.9 shows 123 and -0.5 shows 0.
  const Row rows[] = {{-10, 0, "-10"}, {250, 0.5f, "250"}, {800, 1, "800"}, {123.9f, 0.2478f, "123"}, {-0.5f, 0, "0"}};
  DistanceManagerUI& ui = makeBar();
  ui.Init(500, 450);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    ui.SetCurrentDistance(r.distance);
    EXPECT_EQ(ui.currentDistance, r.distance);
    EXPECT_NEAR(ui.ratio, r.fill, 1e-6f);
    EXPECT_NEAR(ui.fillImage->fillAmount(), r.fill, 1e-6f);
    EXPECT_EQ(ui.currentTxt->text, r.text);
  }
}

TEST_F(DistanceBarTests, WithoutAPositiveMaximumTheBarStaysEmpty) {
  DistanceManagerUI& ui = makeBar();
  // Init was not called, so there is no positive maximum to divide by. The fill stays at 0 but the
  // distance is still written.
  ui.SetCurrentDistance(40);
  EXPECT_EQ(ui.ratio, 0.0f);
  EXPECT_EQ(ui.fillImage->fillAmount(), 0.0f);
  EXPECT_EQ(ui.currentTxt->text, "40");
  // Distances past the 32-bit range show the nearest bound instead of an undefined conversion.
  ui.SetCurrentDistance(1e12f);
  EXPECT_EQ(ui.currentTxt->text, "2147483647");
}

}  // namespace
}  // namespace sky::testing

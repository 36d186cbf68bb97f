// The shipped aiming showcase: it loads cleanly, draws the arc, throws on "Fire1", tosses the box by the
// strength upgrade and fills the distance bar from its controls.
#include <fstream>
#include <sstream>

#include "AimingFixture.h"
#include "level_play/Grenade.h"
#include "level_play/GrenadeThrower.h"
#include "platform/content/ContentCheck.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/DistanceManagerUI.h"
#include "progression/PersistedKeys.h"

namespace sky::testing {

using namespace skytoss;
namespace {

// Drives the shipped aiming scene the way a player does, through keys, button clicks and frame
// steps, and checks the resulting objects. loadShowcase has to come first, because the helpers
// that find components, buttons and projectiles search the objects alive in the runtime. The tests
// then step the host so that the arc exists before they measure it. A saved upgrade level has to
// be in the settings before the scene is loaded, and it survives the reopening of the host inside
// loadShowcase.
class AimingSceneTests : public AimingTest {
 protected:
  void loadShowcase() {
    openHost(SKYTOSS_SOURCE_CONTENT);
    std::ifstream in(SKYTOSS_SOURCE_CONTENT "/scenes/aiming.json");
    std::stringstream text;
    text << in.rdbuf();
    scenes().loadSceneFromText(text.str(), "scenes/aiming.json");
  }
  template <class T>
  T& only() {
    // Scans the whole list instead of stopping at the first match, so a duplicate is reported.
    // With no match there is nothing to refer to, so it throws.
    T* found = nullptr;
    for (Component* c : rt().liveComponents())
      if (auto* t = dynamic_cast<T*>(c)) {
        EXPECT_EQ(found, nullptr) << "more than one " << T::TypeName;
        found = t;
      }
    if (!found) throw MissingObjectError(std::string("no ") + T::TypeName);
    return *found;
  }
  int flyingProjectiles() {
    int n = 0;
    // The condition adds 1 or 0. A Grenade that is disabled or on an inactive object is not
    // counted.
    for (Component* c : rt().liveComponents()) n += dynamic_cast<Grenade*>(c) && c->activeAndEnabled();
    return n;
  }
  Button& button(const std::string& name) { return rt().findByName(name)->expectComponent<Button>(); }
};

TEST_F(AimingSceneTests, TheShowcaseContentIsValid) {
  Runtime runtime;
  const std::vector<std::string> errors = checkContent(runtime, SKYTOSS_SOURCE_CONTENT);
  std::string joined;
  // Keeps only errors that mention aiming, so faults in other content do not fail this test.
  for (const std::string& e : errors)
    if (e.find("aiming") != std::string::npos) joined += e + "\n";
  EXPECT_TRUE(joined.empty()) << joined;
}

TEST_F(AimingSceneTests, ArcThrowTossAndDistanceBar) {
  loadShowcase();
  host->step(2);
  ASSERT_TRUE(Log::errors().empty()) << loggedErrors();

  GrenadeThrower& thrower = only<GrenadeThrower>();
  ASSERT_EQ(thrower.m_TrajectoryObjects.size(), 20u);
  // Marker 1 lies 0.3 s along the arc: 12 x sqrt(0.5) x 0.3 = 2.546 across, and 2.546 - 0.5 x
  // 9.80665 x 0.09 = 2.104 up.
  EXPECT_NEAR(thrower.m_TrajectoryObjects[1]->transform().position().x, 2.546f, 1e-3f);
  EXPECT_NEAR(thrower.m_TrajectoryObjects[1]->transform().position().y, 2.104f, 1e-3f);

  host->script().keyDown(Key::LeftControl);
  host->step();
  host->script().keyUp(Key::LeftControl);
  EXPECT_EQ(flyingProjectiles(), 1);
  // A flight from ground level lasts about 1.73 s, so two seconds are enough for the projectile to
  // be gone.
  host->runFor(2.0f);
  EXPECT_EQ(flyingProjectiles(), 0);

  // The toss: throwForce x the strength value at the saved level (level 1 of the ladder: 1).
  RigidBody& box = rt().findByName("Player")->expectComponent<RigidBody>();
  SceneObject* prompt = rt().findByName("PressSpace");
  ASSERT_NE(prompt, nullptr);
  button("Toss").click();
  EXPECT_NEAR(box.velocity().y, 7.0f, 0.3f);
  EXPECT_NEAR(box.velocity().x, 3.0f, 0.1f);
  EXPECT_FALSE(prompt->activeSelf());
  EXPECT_NE(rt().findByName("PressEsc"), nullptr);
  // The hidden prompt blocks a second toss; otherwise the upward speed would be about 14.
  button("Toss").click();
  EXPECT_NEAR(box.velocity().y, 7.0f, 0.3f);

  DistanceManagerUI& bar = *DistanceManagerUI::instance;
  button("Near").click();
  EXPECT_EQ(bar.fillImage->fillAmount(), 0.5f);
  EXPECT_EQ(bar.currentTxt->text, "250");
  button("Far").click();
  // The fill is 250 / 500 = 0.5 for Near and stops at 1 for Far, while the text still shows the
  // full 600.
  EXPECT_EQ(bar.fillImage->fillAmount(), 1.0f);
  EXPECT_EQ(bar.currentTxt->text, "600");
  host->step();
  EXPECT_TRUE(Log::errors().empty()) << loggedErrors();
}

TEST_F(AimingSceneTests, TheTossGrowsWithTheBoughtStrengthLevel) {
  openHost(SKYTOSS_SOURCE_CONTENT);
  Settings::setInt(std::string(PersistedKeys::upgradeLevelPrefix) + "Strength", 3);
  loadShowcase();
  host->step();
  button("Toss").click();
  // Level 1 gives 3.0 along x, so 6.0 means a strength value of 2 at level 3.
  EXPECT_NEAR(rt().findByName("Player")->expectComponent<RigidBody>().velocity().x, 6.0f, 0.1f);
}

}  // namespace
}  // namespace sky::testing

// The seesaw on the shipped level scenes: the plank rests, its flyer end on the ground, until the strong
// character lands on it, at any frame time; then it tosses the flyer and stays above the ground.
#include <cmath>
#include <string>
#include <vector>

#include "e2e/GameFixture.h"
#include "level_play/PowerBar.h"
#include "level_play/SlimCharacter.h"
#include "level_play/TheSeesaw.h"
#include "level_play/TheTrampoline.h"
#include "platform/core/Runtime.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/store/SettingsStore.h"

namespace skytoss::testing {
namespace {

// The plank's tilt in degrees, signed, from its Euler z.
float tilt(const sky::Transform& t) {
  // Angles above 180 become negative: 350 gives -10 while 10 stays 10. Without this, a plank
  // swinging slightly through level would seem to turn by almost 360 degrees.
  const float z = t.eulerAngles().z;
  return z > 180.0f ? z - 360.0f : z;
}

// The lowest world height of the plank's box collider.
float plankBottom(const sky::Transform& t) {
  const sky::BoxCollider& box = *t.object().component<sky::BoxCollider>();
  float low = 1e9f;
  for (float x : {-0.5f, 0.5f})
    for (float y : {-0.5f, 0.5f})
      low = std::min(low, t.transformPoint(box.centre + sky::Vector3(x * box.size.x, y * box.size.y, 0)).y);
  return low;
}

// The top of the island the seesaw stands on.
float groundTop(sky::Runtime& rt) {
  const sky::Transform& g = rt.findByName("Ground")->transform();
  const sky::BoxCollider& box = *g.object().component<sky::BoxCollider>();
  return g.transformPoint(box.centre + sky::Vector3(0, 0.5f * box.size.y, 0)).y;
}

class SeesawAtRest : public GameTest {};

TEST_F(SeesawAtRest, ThePlankHoldsItsRestUntilTheStrongCharacterLandsThenTossesTheFlyer) {
  const std::vector<std::pair<const char*, std::vector<float>>> patterns{
      {"1/60 s", {1 / 60.0f}}, {"0.1 s", {0.1f}}, {"irregular up to 1/3 s", {1 / 60.0f, 0.27f, 0.05f, 1 / 3.0f, 0.013f}}};
  for (const auto& [name, frames] : patterns) {
    for (int level = 1; level <= levelSceneCount(); ++level) {
      SCOPED_TRACE(std::string(name) + ", level scene " + std::to_string(level));
      openGame();
      sky::Settings::setInt("start", 1);  // past the first run: the loader keeps the scene index set here
      sky::Settings::setInt("SCENEX", level);
      startAtLoader();
      ASSERT_TRUE(runUntilLoaded([] { return PowerBar::instance.tryGet() && SlimCharacter::instance.tryGet(); }));
      ASSERT_EQ(sky::SceneManager::current().activeSceneIndex(), level);
      const float ground = groundTop(host->runtime());
      sky::Transform& plank = host->runtime().findByName("Seesaw")->transform();
      const TheSeesaw& seesaw = *plank.object().component<TheSeesaw>();
      const float rest = tilt(plank);
      // The plank's rest is authored a few centimetres into the ground; it may sink no further.
      const float floor = std::min(ground, plankBottom(plank)) - 0.03f;
      const float flyerRest = SlimCharacter::instance->transform().position().y;
      size_t k = 0;
      float t = 0, worst = 0, flyerLow = flyerRest, flyerHigh = flyerRest;
      bool tapped = false;
      while (!seesaw.didStrongCharacterJump && t < 15.0f) {
        const float dt = frames[k++ % frames.size()];
        t += dt;
        if (!tapped && t > 3.0f) {
          host->script().press({270, 620});
          host->script().release();
          tapped = true;
        }
        host->frame(dt);
        if (seesaw.didStrongCharacterJump) break;
        worst = std::max(worst, std::fabs(tilt(plank) - rest));
        const float y = SlimCharacter::instance->transform().position().y;
        flyerLow = std::min(flyerLow, y);
        flyerHigh = std::max(flyerHigh, y);
      }
      ASSERT_TRUE(seesaw.didStrongCharacterJump);
      EXPECT_LT(worst, 1.0f) << "degrees the plank moved before the landing (rest " << rest << ")";
      EXPECT_LT(flyerHigh - flyerLow, 0.1f) << "the flyer left its seat before the toss";
      // Through the toss and for seconds after it the plank turns no further than its ends meeting the
      // ground, and no part of it sinks into the ground.
      float top = flyerRest, lowest = 1e9f, widest = 0;
      for (float after = 0; after < 4.0f;) {
        const float dt = frames[k++ % frames.size()];
        after += dt;
        host->frame(dt);
        top = std::max(top, SlimCharacter::instance->transform().position().y);
        lowest = std::min(lowest, plankBottom(plank));
        widest = std::max(widest, std::fabs(tilt(plank)));
      }
      EXPECT_GT(top, flyerRest + 2.0f) << "the landing did not toss the flyer";
      EXPECT_GT(lowest, floor) << "the plank went into the ground (its top at " << ground << ")";
      EXPECT_LT(widest, std::fabs(rest) + 1.0f) << "degrees the plank turned (rest " << rest << ")";
      EXPECT_GT(plankBottom(plank), floor) << "the plank came to rest in the ground";
    }
  }
}

}  // namespace
}  // namespace skytoss::testing

// The seesaw on the shipped level scenes: the plank rests, its flyer end on the ground, until the strong
// character lands on it, at any frame time; then it tosses the flyer.
#include <cmath>
#include <string>
#include <vector>

#include "e2e/GameFixture.h"
#include "level_play/PowerBar.h"
#include "level_play/SlimCharacter.h"
#include "level_play/TheSeesaw.h"
#include "level_play/TheTrampoline.h"
#include "platform/core/Runtime.h"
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

class SeesawAtRest : public GameTest {};

TEST_F(SeesawAtRest, ThePlankHoldsItsRestUntilTheStrongCharacterLandsThenTossesTheFlyer) {
  const std::vector<std::pair<const char*, std::vector<float>>> patterns{
      {"1/60 s", {1 / 60.0f}}, {"0.1 s", {0.1f}}, {"irregular up to 1/3 s", {1 / 60.0f, 0.27f, 0.05f, 1 / 3.0f, 0.013f}}};
  for (const auto& [name, frames] : patterns) {
    for (int level = 1; level <= 4; ++level) {
      SCOPED_TRACE(std::string(name) + ", level scene " + std::to_string(level));
      openGame();
      sky::Settings::setInt("SCENEX", level);
      startAtLoader();
      ASSERT_TRUE(runUntilLoaded([] { return PowerBar::instance.tryGet() && SlimCharacter::instance.tryGet(); }));
      sky::Transform& plank = host->runtime().findByName("Seesaw")->transform();
      const TheSeesaw& seesaw = *plank.object().component<TheSeesaw>();
      const float rest = tilt(plank);
      const float flyerRest = SlimCharacter::instance->transform().position().y;
      // Runs on through both loops below, so the frame pattern continues across the landing
      // instead of starting over.
      size_t k = 0;
      float t = 0, worst = 0, flyerLow = flyerRest, flyerHigh = flyerRest;
      bool tapped = false;
      // The limit is 15 seconds of game time, summed from the frame times, so a landing that never
      // comes ends in the assertion below.
      while (!seesaw.didStrongCharacterJump && t < 15.0f) {
        const float dt = frames[k++ % frames.size()];
        t += dt;
        // One tap, on the first frame past 3 seconds; the time before it checks that the plank
        // rests without any input.
        if (!tapped && t > 3.0f) {
          host->script().press({270, 620});
          host->script().release();
          tapped = true;
        }
        host->frame(dt);
        // Leaves before measuring, because in the landing frame the plank and the flyer may
        // already move.
        if (seesaw.didStrongCharacterJump) break;
        worst = std::max(worst, std::fabs(tilt(plank) - rest));
        const float y = SlimCharacter::instance->transform().position().y;
        flyerLow = std::min(flyerLow, y);
        flyerHigh = std::max(flyerHigh, y);
      }
      ASSERT_TRUE(seesaw.didStrongCharacterJump);
      EXPECT_LT(worst, 1.0f) << "degrees the plank moved before the landing (rest " << rest << ")";
      EXPECT_LT(flyerHigh - flyerLow, 0.1f) << "the flyer left its seat before the toss";
      float top = flyerRest;
      // Sixty frames cover 1 second at 1/60 s, 6 seconds at 0.1 s and about 8 seconds of the
      // irregular pattern.
      for (int i = 0; i < 60; ++i) {
        host->frame(frames[k++ % frames.size()]);
        top = std::max(top, SlimCharacter::instance->transform().position().y);
      }
      // Only the highest point counts, so the flyer may have come down again by the last frame.
      EXPECT_GT(top, flyerRest + 2.0f) << "the landing did not toss the flyer";
    }
  }
}

}  // namespace
}  // namespace skytoss::testing

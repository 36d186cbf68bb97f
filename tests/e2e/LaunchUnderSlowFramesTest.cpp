// The launch on the shipped level scenes under slow and irregular frames: hitches while the strong
// character bounces must never keep the tap from ending in a flight.
#include <string>
#include <vector>

#include "e2e/GameFixture.h"
#include "level_play/PowerBar.h"
#include "level_play/SlimCharacter.h"
#include "level_play/TheTrampoline.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

namespace skytoss::testing {
namespace {

// Frame lengths, repeated: a pattern of hitches.
struct Pattern {
  const char* name;
  std::vector<float> frames;
};

std::vector<Pattern> patterns() {
  // 1/60 s alone is covered by every other launch test.
  std::vector<float> tenPauses(60, 1 / 60.0f);
  tenPauses[30] = 0.15f;  // one 150 ms pause a second
  std::vector<float> onePause(90, 1 / 60.0f);
  onePause[45] = 0.1f;
  std::vector<float> irregular{1 / 60.0f, 0.1f, 1 / 30.0f, 0.27f, 1 / 60.0f, 1 / 3.0f, 0.05f, 0.013f, 0.19f};
  return {{"a 100 ms pause", onePause}, {"150 ms pauses", tenPauses}, {"irregular up to 1/3 s", irregular},
          {"every frame 1/3 s", {1 / 3.0f}}, {"every frame 0.1 s", {0.1f}}};
}

class LaunchUnderSlowFrames : public GameTest {};

TEST_F(LaunchUnderSlowFrames, TheTapAlwaysEndsInAFlightOnEveryLevel) {
  for (const Pattern& p : patterns()) {
    for (int level = 1; level <= levelSceneCount(); ++level) {
      // Each level is tapped at another moment of the bounce cycle.
      for (float tapAfter : {std::vector<float>{2.0f, 3.3f, 5.1f, 2.6f}[static_cast<size_t>(level - 1) % 4]}) {
        SCOPED_TRACE(std::string(p.name) + ", level scene " + std::to_string(level) + ", tap after " +
                     std::to_string(tapAfter) + " s");
        openGame();
        sky::Settings::setInt("start", 1);  // past the first run: the loader keeps the scene index set here
        sky::Settings::setInt("SCENEX", level);
        startAtLoader();
        ASSERT_TRUE(runUntilLoaded([] { return PowerBar::instance.tryGet() && SlimCharacter::instance.tryGet(); }));
        size_t k = 0;
        auto frame = [&] { host->frame(p.frames[k++ % p.frames.size()]); };
        float t = 0;
        while (t < tapAfter) {
          t += p.frames[k % p.frames.size()];
          frame();
        }
        // A quick tap, down and up in one frame, away from the shop.
        host->script().press({270, 620});
        host->script().release();
        frame();
        ASSERT_TRUE(PowerBar::instance->hasStopped);
        ASSERT_TRUE(TheTrampoline::instance->canJumpOnSeaSaw);
        float flying = 0;
        while (!SlimCharacter::instance->canControl && flying < 12.0f) {
          flying += p.frames[k % p.frames.size()];
          frame();
        }
        EXPECT_TRUE(SlimCharacter::instance->canControl) << "no flight 12 s after the tap";
      }
    }
  }
  EXPECT_TRUE(sky::Log::errors().empty()) << sky::Log::errors().front();
}

}  // namespace
}  // namespace skytoss::testing

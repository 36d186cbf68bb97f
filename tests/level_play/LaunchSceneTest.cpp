// The launch on the authored set-up of tests/data/level_play/scenes/launch.json, on real physics:
// tap, armed landing, "BigJump" and its take-off event, the seesaw's toss, the pan handing over control.
#include <fstream>
#include <sstream>

#include "LevelPlayFixture.h"
#include "level_play/StrongCharacter.h"
#include "level_play/TheSeesaw.h"
#include "platform/core/Transform.h"
#include "platform/scene/SceneManager.h"

namespace sky::testing {

using namespace skytoss;
namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class LaunchScene : public LevelPlayTest {
 protected:
  void load() {
    SceneManager::current().loadSceneFromText(readFile(SKYTOSS_TEST_DATA "/level_play/scenes/launch.json"), "launch.json");
    level = buildLevel(nullptr, 0, false);
    level.powerBar = PowerBar::instance.get();
    level.flyer = SlimCharacter::instance.get();
    strong = rt().findByName("StrongCharacter")->component<StrongCharacter>();
    seesaw = rt().findByName("Seesaw")->component<TheSeesaw>();
  }

  void launchOnce(float tapAt);

  Level level;
  StrongCharacter* strong = nullptr;
  TheSeesaw* seesaw = nullptr;
};

// The tap lands at any moment of the bounce cycle; each moment must give the same launch.
TEST_F(LaunchScene, TheTapLaunchesTheStrongCharacterOntoTheSeesawWhichTossesTheFlyer) {
  for (float tapAt : {1.0f, 1.3f, 1.65f, 2.0f, 2.4f}) {
    SCOPED_TRACE("tap at " + std::to_string(tapAt) + " s");
    openHost();
    Log::clear();
    launchOnce(tapAt);
  }
}

void LaunchScene::launchOnce(float tapAt) {
  load();
  TheTrampoline& pad = *TheTrampoline::instance;
  const float flyerRest = level.flyer->transform().position().y;
  SceneObject& fatty = *CameraManager::instance->camForFatty;
  SceneObject& skinny = *CameraManager::instance->camForSkinny;

  // Bouncing until the tap.
  host->runFor(tapAt);
  EXPECT_GE(softPulses(), 1);
  EXPECT_FALSE(pad.canJumpOnSeaSaw);
  EXPECT_TRUE(level.powerBar->_animation->playing());

  host->script().press({270, 700});
  host->step();
  host->script().release();
  ASSERT_TRUE(level.powerBar->hasStopped);
  EXPECT_TRUE(pad.canJumpOnSeaSaw);
  EXPECT_FALSE(level.tutorial->activeSelf());

  // The next landing freezes the character and plays "BigJump".
  ASSERT_TRUE(host->runUntil([&] { return strong->myAnimator->currentState() == "BigJump"; }, 120));
  EXPECT_EQ(strong->rb->locks, MotionLocks::All);
  const Vector3 frozenAt = strong->transform().position();
  EXPECT_NEAR(frozenAt.x, 0.0f, 0.05f);
  host->runFor(0.3f);
  EXPECT_LT(Vector3::distance(strong->transform().position(), frozenAt), 1e-3f);

  // Its take-off event (0.4 s into the clip) sets the ballistic velocity and starts the pan.
  ASSERT_TRUE(host->runUntil([&] { return strong->rb->locks == MotionLocks::None; }, 60));
  const Vector3 v = strong->rb->velocity();
  EXPECT_GT(v.x, 0.0f);
  EXPECT_GT(v.y, 5.0f);
  int takeOffFrame = 0;

  // It lands on the seesaw about 0.8 s later, pinned to vertical motion, and the plank tosses the flyer.
  float flyerTop = flyerRest;
  bool landed = false;
  for (int i = 0; i < 72; ++i) {
    host->step();
    ++takeOffFrame;
    if (!landed && seesaw->didStrongCharacterJump) {
      landed = true;
      EXPECT_NEAR(takeOffFrame / 60.0f, 0.8f, 0.15f);
      EXPECT_LT(std::abs(strong->transform().position().x - 2.6f), 0.6f);
      EXPECT_EQ(strong->rb->locks, MotionLocks::PositionX | MotionLocks::PositionZ | MotionLocks::Rotation);
    }
    flyerTop = std::max(flyerTop, level.flyer->transform().position().y);
  }
  ASSERT_TRUE(landed);
  EXPECT_GT(flyerTop, flyerRest + 2.0f);  // about 3.7 on this set-up
  EXPECT_TRUE(fatty.activeSelf());
  EXPECT_FALSE(level.flyer->canControl);

  // 1.5 s after the take-off the view switches to the flyer, and 1.5 s later it has control.
  for (int i = 0; i < 60 && !skinny.activeSelf(); ++i) {
    host->step();
    ++takeOffFrame;
  }
  ASSERT_TRUE(skinny.activeSelf());
  EXPECT_NEAR(takeOffFrame / 60.0f, 1.5f, 2.5f / 60.0f);
  EXPECT_FALSE(fatty.activeSelf());
  ASSERT_TRUE(host->runUntil([&] { return level.flyer->canControl; }, 120));
  EXPECT_EQ(level.flyer->myAnimator->currentState(), "Fly");
  const float y = level.flyer->transform().position().y;
  host->runFor(0.5f);
  EXPECT_NEAR(level.flyer->transform().position().y, y + 7.5f, 0.3f);  // flySpeed 15
  for (const std::string& e : Log::errors()) ADD_FAILURE() << "logged error: " << e;
}

}  // namespace
}  // namespace sky::testing

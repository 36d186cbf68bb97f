// The flyer: the control sequence after the pan, the climb to the maximum height, steering within limits.
#include "LevelPlayFixture.h"
#include "platform/core/Transform.h"

namespace sky::testing {

using namespace skytoss;
namespace {

using FlyerTests = LevelPlayTest;

// The waits add up to 1.5 s, and each is checked from both sides: the pose is absent at 0.45 s and
// there at 0.55 s, control is absent at 1.4 s and there at 1.52 s.
TEST_F(FlyerTests, ControlSequenceWaitsHalfASecondPosesThenWaitsOneMore) {
  Level L = buildLevel();
  setPower(L, 100);
  host->step();
  L.flyer->allowControl();
  host->runFor(0.45f);
  EXPECT_NE(L.flyer->myAnimator->currentState(), "Fly");
  EXPECT_FALSE(L.trail->activeSelf());
  host->runFor(0.1f);
  EXPECT_EQ(L.flyer->myAnimator->currentState(), "Fly");
  EXPECT_TRUE(L.trail->activeSelf());
  EXPECT_FALSE(L.flyer->rb->useGravity);
  // The pose step frees the body from its locks and from gravity, so it neither falls nor sticks
  // while it waits for control.
  EXPECT_EQ(L.flyer->rb->locks, MotionLocks::None);
  EXPECT_FALSE(L.flyer->canControl);
  host->runFor(0.3f);
  // 270 is a pitch of -90 degrees.
  EXPECT_NEAR(L.flyer->childCharacter->transform().eulerAngles().x, 270.0f, 0.1f);  // near the pole: coarse
  host->runFor(0.55f);  // 1.4 s
  EXPECT_FALSE(L.flyer->canControl);
  // Still at the starting height: the climb begins with control, not with the pose.
  EXPECT_NEAR(L.flyer->transform().position().y, 10.0f, 1e-4f);
  host->runFor(0.12f);
  EXPECT_TRUE(L.flyer->canControl);
  EXPECT_GT(L.flyer->transform().position().y, 10.0f);
}

TEST_F(FlyerTests, ClimbsToWithinOneUnitOfTheMaximumAndEndsOnceWithOneReport) {
  Level L = buildLevel();
  setPower(L, 0);  // the height floor: 50
  host->step();
  L.flyer->allowControl();
  ASSERT_TRUE(host->runUntil([&] { return L.flyer->canControl; }, 200));
  const float start = L.flyer->transform().position().y;
  EXPECT_TRUE(host->runUntil([&] { return !L.flyer->canControl; }, 60 * 10));
  const float y = L.flyer->transform().position().y;
  EXPECT_GE(y, 49.0f);
  EXPECT_LT(y, 49.0f + 20.0f / 60.0f + 1e-3f);  // the first frame at or past 49
  EXPECT_GT(y, start);
  EXPECT_TRUE(L.flyer->hasReachedMaxDistance);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].event, "level_finished");
  EXPECT_TRUE(reports()[0].completed);
  EXPECT_EQ(reports()[0].score, 50);  // the height reached, in whole metres
  EXPECT_EQ(reports()[0].label, "Level0");
  EXPECT_TRUE(L.rewardPanel->activeSelf());
  EXPECT_EQ(L.earnedMoney->text, "$50");
  EXPECT_TRUE(L.parachute->activeSelf());
  EXPECT_EQ(L.flyer->rb->locks, MotionLocks::All);
  EXPECT_FALSE(L.obstacles->activeSelf());
  EXPECT_TRUE(L.confetti->activeSelf());
  EXPECT_FALSE(L.motionLines->activeSelf());
  for (Transform* c : L.clouds->transform().children()) EXPECT_FALSE(c->object().activeSelf());
  EXPECT_EQ(softPulses(), 1);
  host->runFor(1.0f);
  EXPECT_EQ(reports().size(), 1u);
  EXPECT_FLOAT_EQ(L.flyer->transform().position().y, y);
}

// The flyer starts at 80 while its maximum is 50, so the end condition already holds when control
// arrives. The height must stay exactly 80: it is neither raised by a frame's climb nor pulled
// down to the maximum.
TEST_F(FlyerTests, AFlyerAboveItsMaximumDoesNotClimbAndEndsAtOnce) {
  Level L = buildLevel(needleClip(0, true), 80);
  setPower(L, 0);
  host->step();
  L.flyer->allowControl();
  ASSERT_TRUE(host->runUntil([&] { return L.flyer->hasReachedMaxDistance; }, 200));
  EXPECT_FLOAT_EQ(L.flyer->transform().position().y, 80.0f);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_TRUE(reports()[0].completed);
}

TEST_F(FlyerTests, SteeringFollowsTheDragWithinTheLimitsAndOnlyUnderControl) {
  Level L = buildLevel();
  setPower(L, 1000);  // far to climb
  host->step();
  L.flyer->allowControl();
  // A drag during the preparation moves nothing, and a pointer held still afterwards adds nothing.
  host->script().press({270, 500});
  host->step();
  host->script().moveTo({400, 500});
  host->step(2);
  ASSERT_TRUE(host->runUntil([&] { return L.flyer->canControl; }, 200));
  // The 130 pixels dragged before control would have moved the flyer 2.6 units if they had been
  // kept.
  host->step(3);
  EXPECT_FLOAT_EQ(L.flyer->transform().position().x, 0.0f);

  host->script().moveTo({450, 500});  // 50 px x dragSpeed 1 x 0.02 = 1 unit
  host->step();
  host->step();
  EXPECT_NEAR(L.flyer->transform().position().x, 1.0f, 1e-4f);
  // 1550 pixels would be 31 units, so the limit of 5 decides. The way back is 5000 pixels, or -100
  // units, and stops at -5.
  host->script().moveTo({2000, 500});
  host->step(3);
  EXPECT_FLOAT_EQ(L.flyer->transform().position().x, 5.0f);
  host->script().moveTo({-3000, 500});
  host->step(3);
  EXPECT_FLOAT_EQ(L.flyer->transform().position().x, -5.0f);
  // Released: no steering, whatever delta is left.
  host->script().release();
  host->step(3);
  EXPECT_FLOAT_EQ(L.flyer->transform().position().x, -5.0f);
  EXPECT_EQ(L.flyer->swerveInputSystem->MoveFactorX(), 0.0f);
}

TEST_F(FlyerTests, TheSameShareOfTheScreenSteersAsFarOnEveryScreen) {
  // A tenth of the width, dragged on a small window, the default window, a phone at three pixels a
  // point and a large desktop strip: the flyer moves 54 reference pixels' worth (1.08 units) on each.
  for (const sky::Vector2 screen : {sky::Vector2(405, 720), sky::Vector2(540, 960), sky::Vector2(1170, 2532),
                                    sky::Vector2(810, 1440)}) {
    SCOPED_TRACE(::testing::Message() << screen.x << "x" << screen.y);
    host.reset();
    openHost();
    host->input().setScreenSize(screen);
    Level L = buildLevel();
    setPower(L, 1000);
    host->step();
    L.flyer->allowControl();
    ASSERT_TRUE(host->runUntil([&] { return L.flyer->canControl; }, 200));
    const float y = screen.y * 0.5f;
    host->script().press({screen.x * 0.3f, y});
    host->step();
    host->script().moveTo({screen.x * 0.4f, y});
    host->step(2);
    EXPECT_NEAR(L.flyer->transform().position().x, 1.08f, 1e-3f);
    host->script().release();
    host->step();
  }
}

TEST_F(FlyerTests, TheBoughtFlightSuitScalesTheSteering) {
  // The suit's value multiplies the steering gain; a catalogue without a suit steers at dragSpeed.
  struct Case {
    bool inCatalogue;
    int level;
    float unitsFor50Pixels;
  };
  for (const Case c : {Case{false, 1, 1.0f}, Case{true, 1, 1.0f}, Case{true, 2, 1.25f}, Case{true, 3, 1.5f}}) {
    SCOPED_TRACE(::testing::Message() << "suit " << c.inCatalogue << " at level " << c.level);
    // Each case gets a new host, and the old one is gone before the next is opened, so no objects
    // carry over between cases.
    host.reset();
    openHost();
    catalogue = makeCatalogue();
    // The stored level is the index into these steps: level 2 reads 1.25 and level 3 reads 1.5.
    // Levels 1 and "no suit" both give 1, so they steer alike.
    if (c.inCatalogue) catalogue->upgradeConfigData.push_back({"Flight Suit", "Steer sharper", 0, {{1.0f, 10}, {1.0f, 20}, {1.25f, 40}, {1.5f, 80}}});
    // Stored before the level is built, so the value is in place whenever the flyer reads it.
    SettingsStore::current().setInt("UPGRADE_LEVEL_Flight Suit", c.level);
    Level L = buildLevel();
    setPower(L, 1000);
    host->step();
    L.flyer->allowControl();
    ASSERT_TRUE(host->runUntil([&] { return L.flyer->canControl; }, 200));
    host->script().press({400, 500});
    host->step();
    host->script().moveTo({450, 500});
    host->step(2);
    // 50 pixels x 1 x 0.02 is 1 unit, which the suit at level 2 makes 1.25.
    EXPECT_NEAR(L.flyer->transform().position().x, c.unitsFor50Pixels, 1e-4f);
    // As 50 pixels give 1 unit without a suit, the expected distance is also the suit's factor.
    EXPECT_FLOAT_EQ(L.flyer->steeringGain(), L.flyer->dragSpeed * c.unitsFor50Pixels);
    host->script().release();
    host->step();
  }
}

}  // namespace
}  // namespace sky::testing

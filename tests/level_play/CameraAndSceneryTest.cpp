// Camera hand-over on real time, and the scenery movers.
#include "LevelPlayFixture.h"
#include "level_play/BillBoardingEffect.h"
#include "level_play/ConstantRotate.h"
#include "level_play/Nimbo_MainCamera_Clouds.h"
#include "level_play/Rotate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/time/Time.h"
#include "screens/CoreLoopUi.h"

namespace sky::testing {

using namespace skytoss;
namespace {

using CameraTests = LevelPlayTest;

// The time scale of 0.001 would stretch a scaled wait of 1.5 s to 1500 s, so the pan can only end
// here if it counts unscaled time. The checks at 1.45 s and 1.55 s close in on the end from both
// sides, and the scale must be back at 1 afterwards.
TEST_F(CameraTests, ThePanEndsOnePointFiveSecondsAfterTakeOffEvenWithTimeAlmostStopped) {
  Level L = buildLevel();
  setPower(L, 10000);
  L.fattyCam->transform().setEulerAngles({10, 30, 0});
  host->step();
  Time::setScale(0.001f);
  CameraManager::instance->focusOnLaunched();
  host->runFor(0.45f);
  EXPECT_NEAR(L.fattyCam->transform().eulerAngles().y, 30.0f, 1e-3f);  // the delay
  host->runFor(1.0f);
  EXPECT_TRUE(L.fattyCam->activeSelf());
  EXPECT_FALSE(L.skinnyCam->activeSelf());
  host->runFor(0.1f);
  EXPECT_FALSE(L.fattyCam->activeSelf());
  EXPECT_TRUE(L.skinnyCam->activeSelf());
  EXPECT_EQ(Time::scale(), 1.0f);
  // 330 is the same heading as -30. The pitch of 10 set at the start must come through the pan
  // unchanged.
  EXPECT_NEAR(L.fattyCam->transform().eulerAngles().y, 330.0f, 0.01f);
  EXPECT_NEAR(L.fattyCam->transform().eulerAngles().x, 10.0f, 0.01f);
  // The hand-over started the flyer's control sequence.
  host->runFor(1.55f);
  // Half a second and then one more second pass before control is given, so 1.55 s is just enough
  // now that the scale is 1 again.
  EXPECT_TRUE(L.flyer->canControl);
}

// Starting at the last of five clouds makes a single Next wrap from index 4 to 0, and the Prev
// after it wrap back to 4. The text shows the index plus one.
TEST_F(CameraTests, TheCloudShowcaseWrapsBothWaysAndShowsOneCopy) {
  buildLevel();
  rt().beginBatch();
  // The templates hang under an inactive holder, so they are not root objects and the list of
  // shown clouds finds copies only.
  SceneObject& holder = object("Templates", nullptr, false);
  Nimbo_MainCamera_Clouds& show = object("Showcase").addComponent<Nimbo_MainCamera_Clouds>();
  for (int i = 0; i < 5; ++i) {
    SceneObject& cloud = object("Puff" + std::to_string(i), &holder.transform());
    // Away from the origin on purpose: the copy must be placed at zero and not keep its template's
    // position.
    cloud.transform().setPosition({5, 5, 5});
    show.Clouds.push_back(cloud);
  }
  show.OutText = &text("Counter", &rt().findByName("Canvas")->transform());
  show.curIndex = 4;
  rt().endBatch();
  auto shown = [&] {
    std::vector<std::string> names;
    for (SceneObject* o : rt().rootObjects())
      if (o->name().rfind("Puff", 0) == 0) names.push_back(o->name());
    return names;
  };
  host->step(2);
  EXPECT_EQ(show.OutText->text, "5/5");
  EXPECT_EQ(shown(), std::vector<std::string>{"Puff4"});
  EXPECT_EQ(show.curPrefab->transform().position(), Vector3::zero());
  callMethod(show, "Next");
  host->step(2);
  EXPECT_EQ(show.curIndex, 0);
  EXPECT_EQ(show.OutText->text, "1/5");
  EXPECT_EQ(shown(), std::vector<std::string>{"Puff0"});
  callMethod(show, "Prev");
  host->step(2);
  EXPECT_EQ(show.curIndex, 4);
  EXPECT_EQ(show.OutText->text, "5/5");
  EXPECT_EQ(shown(), std::vector<std::string>{"Puff4"});
}

// At 60 degrees a second each half second adds 30 degrees. A win alone must not stop the turning:
// the angle goes from 30 to 60 with hasWon set.
TEST_F(CameraTests, ConstantRotateStopsOnlyAfterALoss) {
  ConstantRotate& spin = make<ConstantRotate>("Prop", [](ConstantRotate& r) { r.speed = 60; });
  host->runFor(0.5f);  // no game loop in the scene: it turns
  EXPECT_NEAR(spin.transform().localEulerAngles().y, 30.0f, 0.5f);
  CoreLoopUi& loop = make<CoreLoopUi>("Loop");
  loop.hasWon = true;
  host->runFor(0.5f);
  EXPECT_NEAR(spin.transform().localEulerAngles().y, 60.0f, 0.5f);
  loop.hasLost = true;
  // Read after the loss is set and with no frame in between, so the exact comparison below allows
  // not even one more frame of turning.
  const float at = spin.transform().localEulerAngles().y;
  host->runFor(0.5f);
  EXPECT_EQ(spin.transform().localEulerAngles().y, at);
}

// With the roll of 90 degrees the two possible axes differ: a turn about world up would swing the
// object's up vector away from world -x, while a turn about its own axis leaves it there.
TEST_F(CameraTests, RotateTurnsAboutItsOwnUpAxis) {
  Rotate& r = make<Rotate>("Prop");
  EXPECT_EQ(r.Speed, 90.0f);
  r.transform().setEulerAngles({0, 0, 90});  // own y now lies along world -x
  host->runFor(1.0f);
  const Vector3 up = r.transform().up();
  EXPECT_NEAR(up.x, -1.0f, 1e-3f);
  // One second at 90 degrees a second. A frame of 1/60 s turns 1.5 degrees, so the tolerance of 2
  // allows for one frame more or less.
  EXPECT_NEAR(Vector3::angle(r.transform().forward(), Vector3::forward()), 90.0f, 2.0f);
}

// Only the sign of the x offset counts. The first target is 8 to the right, 3 up and 7 ahead, yet
// the sign faces exactly +x; with the target at x -4 the offset is -6 and it faces -x. It stays
// upright in both cases.
TEST_F(CameraTests, ABillboardFacesTheSideOfItsTarget) {
  SceneObject& target = object("Target");
  target.transform().setPosition({10, 3, 7});
  BillBoardingEffect& b = make<BillBoardingEffect>("Sign", [&](BillBoardingEffect& e) { e.target = &target.transform(); });
  b.transform().setPosition({2, 0, 0});
  host->step();
  EXPECT_NEAR(b.transform().forward().x, 1.0f, 1e-4f);
  target.transform().setPosition({-4, 3, 7});
  host->step();
  EXPECT_NEAR(b.transform().forward().x, -1.0f, 1e-4f);
  EXPECT_NEAR(b.transform().up().y, 1.0f, 1e-4f);
}

}  // namespace
}  // namespace sky::testing

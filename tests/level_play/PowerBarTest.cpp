// The power gauge: the angle-to-power table through a real clip pose, one tap only, taps on the shop ignored.
#include "LevelPlayFixture.h"
#include "platform/core/Transform.h"
#include "platform/math/NumberText.h"

namespace sky::testing {

using namespace skytoss;
namespace {

using PowerBarTests = LevelPlayTest;

// Canvas pixels of a point well away from every widget, in screen pixels (the screen is 540 x 960).
const Vector2 OpenSky{270, 700};

// Active copies of the feedback template beside it (the template itself stays inactive).
int copiesOf(const SceneObject& templ) {
  int n = 0;
  for (Transform* c : templ.transform().parent()->children())
    if (&c->object() != &templ && c->object().name() == templ.name() && c->object().activeSelf()) ++n;
  return n;
}

TEST_F(PowerBarTests, PowerTableThroughTheNeedlePose) {
  struct Row {
    float z, minPower, power;
    bool correct;
  };
  const Row rows[] = {
      {0, 0, 99, true},     {0.1f, 0, 100, true}, {3, 0, 93, true},   {357, 0, 93, true},
      {4, 0, 90, false},    {356, 0, 90, false},  {10, 0, 75, false}, {350, 0, 75, false},
      {340, 0, 50, false},  {39.9f, 0, 1, false}, {45, 0, 0, false},
      {200, 0, 0, false},   {0, 5, 104, true},    {45, 5, 5, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("needle z " + std::to_string(r.z) + ", minPower " + std::to_string(r.minPower));
    openHost();
    Level L = buildLevel(needleClip(r.z));
    L.powerBar->minPower = r.minPower;
    host->step(3);  // the clip poses the needle
    EXPECT_FALSE(L.powerBar->hasStopped);
    EXPECT_EQ(L.powerBar->returnPower(), 0.0f);
    host->script().press(OpenSky);
    host->step();
    ASSERT_TRUE(L.powerBar->hasStopped);
    EXPECT_EQ(L.powerBar->currentPower, r.power);
    EXPECT_FLOAT_EQ(L.powerBar->returnPower(), r.power / 100.0f);
    EXPECT_EQ(L.powerBar->PowerText->text, toText(r.power));
    EXPECT_FALSE(L.powerBar->_animation->playing());
    EXPECT_EQ(copiesOf(*L.correctText), r.correct ? 1 : 0);
    EXPECT_EQ(softPulses(), 1);
  }
  // A pose at 20 degrees reads back as 19.999998, one point more at this exact boundary, so the
  // unmirrored side of the 50 row is checked on the mapping itself.
  EXPECT_EQ(PowerBar::bonusForAngle(20), 50.0f);
  EXPECT_EQ(PowerBar::bonusForAngle(340), 50.0f);
}

TEST_F(PowerBarTests, AClickOrTapShorterThanAFrameStopsTheGauge) {
  // Down and up arrive in the same frame, at 1/60 and at the longest frame the platform allows.
  struct Case {
    bool touch;
    float frameTime;
  };
  for (const Case c : {Case{false, 1 / 60.0f}, Case{true, 1 / 60.0f}, Case{false, 1 / 3.0f}, Case{true, 0.11f}}) {
    SCOPED_TRACE(::testing::Message() << (c.touch ? "touch" : "mouse") << " at " << c.frameTime << " s");
    openHost(c.frameTime);
    Level L = buildLevel();
    host->step(3);
    if (c.touch) {
      host->script().touchBegin(2, OpenSky);
      host->script().touchEnd(2);
    } else {
      host->script().press(OpenSky);
      host->script().release();
    }
    host->step();
    EXPECT_TRUE(L.powerBar->hasStopped);
    EXPECT_TRUE(TheTrampoline::instance->canJumpOnSeaSaw);
    host->step(2);
    EXPECT_TRUE(L.powerBar->hasStopped);
  }
}

TEST_F(PowerBarTests, TheTapArmsTheLauncherSlidesTheShopAndHidesTheTutorial) {
  Level L = buildLevel();
  host->step(5);
  host->script().press(OpenSky);
  host->step();
  EXPECT_TRUE(TheTrampoline::instance->canJumpOnSeaSaw);
  EXPECT_FALSE(L.tutorial->activeSelf());
  EXPECT_TRUE(StartTheGame::instance->firstClick);
  host->runFor(0.6f);
  EXPECT_NEAR(L.bottomPanel->transform().position().y, -1500.0f, 0.01f);
}

TEST_F(PowerBarTests, ASecondTapChangesNothing) {
  Level L = buildLevel(needleClip(2));
  host->step(3);
  host->script().press(OpenSky);
  host->step();
  host->script().release();
  host->step();
  const float power = L.powerBar->currentPower;
  ASSERT_EQ(power, 95.0f);
  L.tutorial->setActive(true);  // a second hide would switch it off again
  L.needle->transform().setLocalEulerAngles({0, 0, 30});
  host->script().press(OpenSky);
  host->step();
  host->script().release();
  host->script().touchBegin(1, OpenSky);
  host->step(2);
  EXPECT_EQ(L.powerBar->currentPower, power);
  EXPECT_EQ(L.powerBar->PowerText->text, "95");
  EXPECT_TRUE(L.tutorial->activeSelf());
  EXPECT_EQ(softPulses(), 1);
  EXPECT_EQ(copiesOf(*L.correctText), 1);
}

TEST_F(PowerBarTests, ATouchThatBeginsOnAShopButtonIsIgnored) {
  Level L = buildLevel();
  host->step(2);
  // The buy button sits at canvas (800, 100): screen (400, 50).
  host->script().touchBegin(3, {400, 50});
  host->step();
  host->script().touchMove(3, {401, 52});
  host->step(3);
  EXPECT_FALSE(L.powerBar->hasStopped);
  EXPECT_TRUE(L.tutorial->activeSelf());
  EXPECT_TRUE(L.powerBar->_animation->playing());
  host->script().touchEnd(3);
  host->step();
  host->script().touchBegin(4, OpenSky);
  host->step();
  EXPECT_TRUE(L.powerBar->hasStopped);
  EXPECT_FALSE(L.tutorial->activeSelf());
}

TEST_F(PowerBarTests, TheCorrectTextStandsShrinksFromOnePointFourAndIsGoneAtTwo) {
  Level L = buildLevel(needleClip(0));
  host->step(3);
  host->script().press(OpenSky);
  host->step();
  ASSERT_EQ(copiesOf(*L.correctText), 1);
  SceneObject* copy = nullptr;
  for (Transform* c : L.correctText->transform().parent()->children())
    if (c->object().name() == "Correct" && c->object().activeSelf()) copy = &c->object();
  ASSERT_NE(copy, nullptr);
  Ref<SceneObject> ref(copy);
  host->runFor(1.35f);
  EXPECT_FLOAT_EQ(copy->transform().localScale().x, 1.0f);
  host->runFor(0.3f);
  EXPECT_LT(copy->transform().localScale().x, 1.0f);
  EXPECT_GT(copy->transform().localScale().x, 0.0f);
  host->runFor(0.2f);
  ASSERT_TRUE(ref);
  EXPECT_NEAR(copy->transform().localScale().x, 0.0f, 1e-4f);
  host->runFor(0.2f);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(L.correctText->activeSelf());  // the template itself stays as it was
}

}  // namespace
}  // namespace sky::testing

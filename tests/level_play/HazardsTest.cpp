// Flight hazards and sky: spawning only under control, rocks, the height marker, the sky change, the overlay.
#include "LevelPlayFixture.h"
#include "level_play/DangerEffect.h"
#include "level_play/TheRock.h"
#include "platform/core/Transform.h"
#include "platform/render/RenderSettings.h"

namespace sky::testing {

using namespace skytoss;
namespace {

// Each test builds its own level and drives the host itself. No tap is made here: power and
// control are set directly, so a flight starts at a known height in a known frame.
class HazardsTests : public LevelPlayTest {
 protected:
  /// A rock at `at`: a trigger ball with an inactive hit effect below it.
  TheRock& makeRock(Vector3 at, Transform* parent = nullptr) {
    // The trigger ball and the hit effect are both set before the batch closes, so the rock does
    // not start half filled.
    rt().beginBatch();
    SceneObject& o = object("Rock", parent);
    o.transform().setPosition(at);
    SphereCollider& ball = o.addComponent<SphereCollider>();
    ball.trigger = true;
    ball.radius = 1;
    TheRock& rock = o.addComponent<TheRock>();
    // The effect starts as an inactive child. A hit must switch it on and move it out from under
    // the rock, while a rock that is merely left behind must do neither.
    rock.fx = &object("Boom", &o.transform(), false);
    rt().endBatch();
    return rock;
  }
};

TEST_F(HazardsTests, NoObstacleBeforeControlOrAfterTheEnd) {
  Level L = buildLevel();
  // With strength value 1 this puts the ceiling at 10000 units. At 20 units a second the flight
  // cannot end by height during the test.
  setPower(L, 10000);
  // The inactive holder keeps the template out of play while the block's own flag stays on. A copy
  // placed under the obstacle parent is therefore active at once, which the loop below checks.
  SceneObject& holder = object("Templates", nullptr, false);
  SceneObject& block = object("Block", &holder.transform());
  L.spawner->transform().setPosition({1, 5, 2});
  L.spawner->minSpawnDelay = 0.05f;
  L.spawner->maxSpawnDelay = 0.1f;
  // Clusters of one keep each obstacle at the same height, so a single position can be expected
  // for the whole list.
  L.spawner->maxCluster = 1;
  L.spawner->playerYOffset = 30;
  L.spawner->canSpawn = true;
  L.spawner->randomObstacleToSpawn = {block};
  // Spawning is allowed and the delays are short, so a full second without obstacles can only come
  // from the missing control.
  host->runFor(1.0f);
  EXPECT_EQ(L.obstacles->transform().childCount(), 0);

  L.flyer->canControl = true;
  host->runFor(0.5f);
  const int spawned = L.obstacles->transform().childCount();
  // At the longest delay of 0.1 s, half a second has room for about five spawns. Asking for three
  // leaves slack for delays rounded up to whole frames.
  EXPECT_GE(spawned, 3);
  for (Transform* c : L.obstacles->transform().children()) {
    // The x is the spawner's, y is its 5 plus the offset 30, and z is 0.5 instead of the spawner's
    // 2.
    EXPECT_EQ(c->position(), Vector3(1, 35, 0.5f));
    EXPECT_TRUE(c->object().activeSelf());
  }
  L.flyer->onGameEnd(true);
  host->runFor(1.0f);
  // The count must stay as it was: the end of the flight hides the parent but adds no more
  // children to it.
  EXPECT_EQ(L.obstacles->transform().childCount(), spawned);
  EXPECT_FALSE(L.obstacles->activeSelf());
}

TEST_F(HazardsTests, AFullClusterIsAColumnTwentyApart) {
  Level L = buildLevel();
  setPower(L, 10000);
  SceneObject& holder = object("Templates", nullptr, false);
  L.spawner->randomObstacleToSpawn = {object("Block", &holder.transform())};
  L.spawner->minSpawnDelay = L.spawner->maxSpawnDelay = 0.1f;
  L.spawner->playerYOffset = 10;
  L.spawner->canSpawn = true;
  L.flyer->canControl = true;
  // Sizes are drawn from 1..8: run until a cluster of 8 has come.
  float top = 0;
  // 600 frames are 10 s, roughly a hundred clusters at a delay of 0.1 s, so a cluster of 8 has
  // many chances to come. The loop stops early once the top one is seen.
  for (int i = 0; i < 600 && top < 150; ++i) {
    const int before = L.obstacles->transform().childCount();
    host->step();
    const auto& kids = L.obstacles->transform().children();
    // Starting at the old count looks at just the obstacles this step added, which relies on new
    // children being appended.
    for (size_t k = before; k < kids.size(); ++k) top = std::max(top, kids[k]->position().y);
  }
  EXPECT_FLOAT_EQ(top, 150.0f);  // 10 + 20 x 7
  for (Transform* c : L.obstacles->transform().children()) EXPECT_LE(c->position().y, 150.0f);
}

TEST_F(HazardsTests, ARockFiftyBelowTheFlyerGoesSilently) {
  Level L = buildLevel();
  TheRock& rock = makeRock({3, 0, 0});
  Ref<TheRock> ref(rock);
  host->step(5);
  EXPECT_TRUE(ref);
  // The flyer has no gravity and no control yet, so it stays exactly where it is put. At 49.9 the
  // rock must survive; at 50 it must go, so the limit itself counts as passed.
  L.flyer->transform().setPosition({0, 49.9f, 0});
  host->step(3);
  EXPECT_TRUE(ref);
  L.flyer->transform().setPosition({0, 50, 0});
  host->step(2);
  EXPECT_FALSE(ref);
  // Being left behind is no hit: no report is sent, no pulse is given and no effect remains in the
  // scene.
  EXPECT_TRUE(reports().empty());
  EXPECT_EQ(softPulses(), 0);
  EXPECT_EQ(rt().findByName("Boom"), nullptr);
}

TEST_F(HazardsTests, ARockHitEndsTheFlightOnceAsAFailure) {
  // The level number is stored before the level is built, and the report's label is expected to
  // carry it.
  Settings::setInt("CURRENTLEVEL", 3);
  Level L = buildLevel();
  setPower(L, 10000);
  // The shake tween sits on this camera, which buildLevel leaves inactive, so it is switched on
  // ahead of the hit.
  L.skinnyCam->setActive(true);
  // From height 10 the flyer has at most 3 units to the ball's lower edge at 13, about 0.15 s at
  // speed 20.
  TheRock& rock = makeRock({0, 14, 0});
  Ref<TheRock> ref(rock);
  // The pointer is taken now because the rock, and its fx field with it, will be gone when the
  // effect is checked.
  SceneObject* boom = rock.fx.get();
  host->step();
  L.flyer->canControl = true;
  ASSERT_TRUE(host->runUntil([&] { return !ref; }, 120));
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_FALSE(reports()[0].completed);
  EXPECT_EQ(reports()[0].label, "Level3");
  EXPECT_FALSE(L.flyer->canControl);
  // This separates an end by a hit from an end at the maximum height.
  EXPECT_FALSE(L.flyer->hasReachedMaxDistance);
  EXPECT_TRUE(L.rewardPanel->activeSelf());
  EXPECT_TRUE(boom->activeInHierarchy());
  EXPECT_EQ(boom->transform().parent(), nullptr);
  EXPECT_TRUE(L.camShake->handle(0).active());
  EXPECT_EQ(softPulses(), 2);  // the hit and the end of the flight
  host->runFor(1.0f);
  EXPECT_EQ(reports().size(), 1u);
}

TEST_F(HazardsTests, TheHeightMarkerFollowsTheFlyerUnderControl) {
  // The text is the height plus 10, cut toward zero: 47.8 gives 47, -0.5 gives 0 and not -1, and
  // -10.5 gives -10. A height beyond the int range is held at the largest int, since converting it
  // directly would be undefined.
  EXPECT_EQ(InLevelMiniTasks::heightText(37.8f), "47m");
  EXPECT_EQ(InLevelMiniTasks::heightText(-10.5f), "0m");
  EXPECT_EQ(InLevelMiniTasks::heightText(-20.5f), "-10m");
  EXPECT_EQ(InLevelMiniTasks::heightText(1e12f), "2147483647m");

  Level L = buildLevel();
  L.tasks->camForSkinny->transform().setEulerAngles({10, 180, 0});
  L.tasks->heightIndicator->transform().setPosition({7, 0, -3});
  host->step();
  // The marker takes the camera's yaw even while it is hidden, before the flyer has control.
  EXPECT_NEAR(L.tasks->heightIndicator->transform().eulerAngles().y, 180.0f, 1e-3f);
  EXPECT_FALSE(L.tasks->heightIndicator->activeSelf());
  L.flyer->canControl = true;
  L.flyer->transform().setPosition({0, 27.8f, 0});
  setPower(L, 10000);
  host->step();
  EXPECT_TRUE(L.tasks->heightIndicator->activeSelf());
  const Vector3 p = L.tasks->heightIndicator->transform().position();
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(p.z, -3);
  EXPECT_NEAR(p.y, L.flyer->transform().position().y + 10, 1e-4f);
  // The climb within that one step carries 27.8 just past 28, so adding 10 gives 38 and not 37.
  EXPECT_EQ(L.tasks->heightLabel->text, "38m");
}

TEST_F(HazardsTests, TheSkyChangesOnce) {
  Level L = buildLevel();
  setPower(L, 10000);
  SphereCollider& band = L.sky->object().addComponent<SphereCollider>();
  // The band reaches from 18 to 22, and the flyer starts below it at 10, so it must fly in to set
  // off the change.
  band.trigger = true;
  band.radius = 2;
  L.sky->transform().setPosition({0, 20, 0});
  L.sky->skyFogColor = Color(0.1f, 0.2f, 0.3f, 1);
  L.sky->skyBoxMat = Material::skyGradient(Color::white(), Color::white(), Color::white());
  SceneObject& water = object("Sea");
  water.setTag("Water");
  host->step();
  L.flyer->canControl = true;
  ASSERT_TRUE(host->runUntil([&] { return L.sky->hasChanged; }, 120));
  RenderSettings& look = RenderSettings::current();
  EXPECT_EQ(look.fogColor, Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(look.sky, L.sky->skyBoxMat);
  for (Transform* c : L.clouds->transform().children()) EXPECT_FALSE(c->object().activeSelf());
  EXPECT_TRUE(L.cloudFx->activeSelf());
  EXPECT_FALSE(water.activeSelf());

  // A second pass through the band changes nothing.
  look.fogColor = Color::black();
  // The results of the first change are undone by hand, so a second run would show up in the fog,
  // the water and the cloud effect.
  water.setActive(true);
  L.cloudFx->setActive(false);
  L.flyer->transform().setPosition({0, 10, 0});
  host->runFor(1.0f);
  // Above 25 the flyer has left the band's top at 22, which proves that the second pass really
  // took place.
  EXPECT_GT(L.flyer->transform().position().y, 25.0f);
  EXPECT_EQ(look.fogColor, Color::black());
  EXPECT_TRUE(water.activeSelf());
  EXPECT_FALSE(L.cloudFx->activeSelf());
}

TEST_F(HazardsTests, TheOverlayFillsOverItsTimeAndStops) {
  buildLevel();
  rt().beginBatch();
  SceneObject& o = object("Danger");
  Image& img = o.addComponent<Image>();
  img.fill = ImageFill::Vertical;
  DangerEffect& d = o.addComponent<DangerEffect>();
  d.textOutOFMoves = &object("OutOfMoves", nullptr, false);
  rt().endBatch();
  host->step();
  EXPECT_FALSE(img.enabled());
  d.startingTheEffect(1.0f);
  EXPECT_TRUE(img.enabled());
  EXPECT_EQ(img.fillAmount(), 0.0f);
  EXPECT_TRUE(d.textOutOFMoves->activeSelf());
  host->runFor(0.5f);
  // The tolerance of 0.02 is a little more than one frame's share of the fill, 1/60 = 0.017.
  EXPECT_NEAR(img.fillAmount(), 0.5f, 0.02f);
  d.startingTheEffect(10.0f);  // ignored while filling
  EXPECT_EQ(d.timeToFill, 1.0f);
  // The run now totals 1.5 s for a fill of 1 s, so the amount must stop at exactly 1.
  host->runFor(1.0f);
  EXPECT_EQ(img.fillAmount(), 1.0f);
  d.stopTheEffect();
  EXPECT_FALSE(img.enabled());
  EXPECT_FALSE(d.textOutOFMoves->activeSelf());
  EXPECT_FALSE(d.canFill);
}

}  // namespace
}  // namespace sky::testing

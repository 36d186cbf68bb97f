// The launcher: ballistic formulas, trampoline bounces and the armed landing, the big jump's arc, muscle look.
#include "LevelPlayFixture.h"
#include "level_play/FakeGravity.h"
#include "level_play/ProjectileHelper.h"
#include "level_play/StrongCharacter.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshBuilders.h"
#include "platform/render/MeshView.h"

namespace sky::testing {

using namespace skytoss;
namespace {

TEST(ProjectileHelperFormulas, WorkedValues) {
  // Horizontal speed is distance over time, and vertical speed is height over time minus half of
  // gravity times time: 2/1 + 29.43/2 = 16.715. Three times normal gravity is what the strong
  // character falls with in the tests below.
  const Vector3 v = ProjectileHelper::ComputeVelocityToHitTargetAtTime({0, 0, 0}, {4, 2, 0}, -9.81f * 3, 1);
  EXPECT_FLOAT_EQ(v.x, 4);
  EXPECT_NEAR(v.y, 16.715f, 1e-4f);
  EXPECT_EQ(v.z, 0);
  // Start and target share x and z, so the horizontal distance is zero and must give zero speed,
  // not a division by zero. Upward it is 5/2 + 10 x 2/2 = 12.5.
  const Vector3 up = ProjectileHelper::ComputeVelocityToHitTargetAtTime({1, 0, 2}, {1, 5, 2}, -10, 2);
  EXPECT_EQ(up.x, 0);
  EXPECT_EQ(up.z, 0);
  EXPECT_FLOAT_EQ(up.y, 12.5f);
  // Each horizontal axis is divided by the time on its own: 3/0.5 = 6 and 4/0.5 = 8.
  const Vector3 diag = ProjectileHelper::ComputeVelocityToHitTargetAtTime({0, 0, 0}, {3, 0, 4}, -10, 0.5f);
  EXPECT_FLOAT_EQ(diag.x, 6);
  EXPECT_FLOAT_EQ(diag.z, 8);

  float t = 0;
  // The speed is the root of range times gravity, sqrt(98.1) = 9.905. The flight time comes back
  // through t: at 45 degrees it is 2 x 9.905 x 0.7071 / 9.81 = 1.428.
  EXPECT_NEAR(ProjectileHelper::ComputeSpeedToReachMaxFlatRange(10, -9.81f, t), 9.905f, 1e-3f);
  EXPECT_NEAR(t, 1.428f, 1e-3f);

  // Height is 2 + 10 x 2 - 10 x 4/2 = 2, back at the start, while x moves on by 1 x 2.
  const Vector3 ahead = ProjectileHelper::ComputePositionAtTimeAhead({1, 2, 3}, {1, 10, 0}, -10, 2);
  EXPECT_EQ(ahead, Vector3(3, 2, 3));

  Vector3 p{0, 0, 0}, vel{1, 0, 0};
  // The position moves with the old velocity and gravity is applied afterwards. That is why y is
  // still 0 after the step although the vertical speed is already -1.
  ProjectileHelper::UpdateProjectile(p, vel, -10, 0.1f);
  EXPECT_FLOAT_EQ(p.x, 0.1f);
  EXPECT_EQ(p.y, 0);
  EXPECT_FLOAT_EQ(vel.y, -1);
  EXPECT_EQ(vel.x, 1);
}

TEST(ProjectileHelperFormulas, ANonPositiveTimeLogsTheErrorAndGivesNoVelocity) {
  for (float t : {0.0f, -1.0f}) {
    Log::clear();
    EXPECT_EQ(ProjectileHelper::ComputeVelocityToHitTargetAtTime({0, 0, 0}, {4, 2, 0}, -9.81f, t), Vector3::zero());
    ASSERT_EQ(Log::errors().size(), 1u);
    EXPECT_EQ(Log::errors()[0], "ComputeStartVelocity called with invalid timeToTargetPosition");
  }
  // The log is shared by the whole process, so the expected errors are cleared before another test
  // reads it.
  Log::clear();
}

class LauncherTests : public LevelPlayTest {
 protected:
  /// A strong character at `at` with two feet side by side, extra gravity and a muscle blend shape.
  StrongCharacter& makeStrong(Vector3 at) {
    rt().beginBatch();
    SceneObject& o = object("Strong");
    o.transform().setPosition(at);
    RigidBody& body = o.addComponent<RigidBody>();
    // Two colliders under one body enter the pad's trigger separately, which is how a single
    // landing comes to be reported twice.
    for (float x : {-0.3f, 0.3f}) {
      SceneObject& foot = object("Foot", &o.transform());
      foot.transform().setLocalPosition({x, 0, 0});
      foot.addComponent<SphereCollider>().radius = 0.25f;
    }
    // Together with the world's own gravity this makes the fall three times as strong, matching
    // the -9.81 x 3 used in the formulas.
    o.addComponent<FakeGravity>();
    StateMachinePlayer& anim = o.addComponent<StateMachinePlayer>();
    anim.controller = characterStates();
    auto mesh = meshes::box();
    // A blend shape needs one offset for each vertex, so the list is sized from the mesh. It is
    // the sole shape, hence index 0 in the muscle test.
    mesh->blendShapes.push_back({"Muscle", std::vector<Vector3>(mesh->positions.size(), Vector3(0, 0.1f, 0)), {}});
    SkinnedMeshView& skin = o.addComponent<SkinnedMeshView>();
    skin.mesh = mesh;
    StrongCharacter& s = o.addComponent<StrongCharacter>();
    s.rb = &body;
    s.myAnimator = &anim;
    s.skinnedMesh = &skin;
    rt().endBatch();
    return s;
  }

  /// A trigger pad at the origin with its shake tween, a landing mark at `land` and a bounce sound template.
  TheTrampoline& makeTrampoline(Vector3 land, float jumpForce = 5, float airTime = 1) {
    rt().beginBatch();
    SceneObject& o = object("Pad");
    BoxCollider& box = o.addComponent<BoxCollider>();
    box.size = {4, 0.5f, 4};
    // As a trigger the pad does not push back. The upward speed after a landing comes from the
    // trampoline's code, not from a collision.
    box.trigger = true;
    TweenList& shake = o.addComponent<TweenList>();
    AuthoredTween t;
    t.id = "Shake";
    t.kind = TweenKind::PunchScale;
    t.value = {0.2f, 0.2f, 0.2f};
    t.duration = 0.3f;
    // The shake must start from a bounce alone; playing by itself it would spoil the test that
    // expects no change of scale.
    t.autoplay = false;
    shake.tweens.push_back(t);
    SceneObject& mark = object("LandMark");
    mark.transform().setPosition(land);
    boing = &object("Boing", nullptr, false);
    TheTrampoline& pad = o.addComponent<TheTrampoline>();
    pad.jumpForce = jumpForce;
    pad.seaSawJumpAirTime = airTime;
    pad.trampolineShake = &shake;
    pad.seaSawLandPos = &mark.transform();
    pad.boingSFX = boing;
    rt().endBatch();
    return pad;
  }

  /// Steps `frames` frames and returns the largest change of the pad's scale seen.
  float shakeOver(int frames) {
    // The scale is read through TheTrampoline::instance, so the pad must be the current instance.
    // The tests make it after buildLevel, which adds a bare trampoline of its own.
    float most = 0;
    for (int i = 0; i < frames; ++i) {
      host->step();
      most = std::max(most, (TheTrampoline::instance->transform().localScale() - Vector3::one()).length());
    }
    return most;
  }

  int soundCopies() {
    int n = 0;
    // Copies keep the template's name and sit at the scene root. The template is skipped by
    // pointer, and each match adds one to the sum.
    for (SceneObject* o : rt().rootObjects()) n += o != boing && o->name() == "Boing" && o->activeSelf();
    return n;
  }

  SceneObject* boing = nullptr;
};

TEST_F(LauncherTests, TwoEntriesWithinHalfASecondGiveOneBounceOneSoundOnePulse) {
  buildLevel();
  // A take-off speed of 5 gives a flight of 2 x 5 / 29.43 = 0.34 s, so the character is back at
  // the pad before the cooldown of 0.5 s is over.
  TheTrampoline& pad = makeTrampoline({4, 2, 0}, 5);
  StrongCharacter& strong = makeStrong({0, 2, 0});
  ASSERT_TRUE(host->runUntil([&] { return pad.hasJumpedOn; }, 200));
  EXPECT_NEAR(strong.rb->velocity().y, 5.0f, 0.05f);  // the fall's speed is dropped, not added to
  EXPECT_EQ(softPulses(), 1);
  EXPECT_EQ(soundCopies(), 1);
  EXPECT_EQ(strong.myAnimator->currentState(), "Jump");
  // The pad remembers the body that landed on it; the big jump later relies on that field.
  EXPECT_EQ(pad.rb.rawPointer(), strong.rb.rawPointer());
  // 18 frames are 0.3 s, the whole length of the shake.
  EXPECT_GT(shakeOver(18), 0.01f);
  EXPECT_EQ(softPulses(), 1);
  // The cooldown ends after 0.5 s; the copies of the sound go 2 s after they were made.
  host->runFor(0.25f);
  EXPECT_FALSE(pad.hasJumpedOn);
  // Together with the 0.3 s and 0.25 s already run, this comes to 2.05 s, just past the life of
  // the sound copy.
  host->runFor(1.5f);
  EXPECT_EQ(soundCopies(), 0);
}

TEST_F(LauncherTests, EveryOrdinaryBounceLeavesWithTheSameSpeed) {
  buildLevel();
  // Air time 2 x 12 / (3 x 9.81) = 0.82 s: past the cooldown.
  TheTrampoline& pad = makeTrampoline({4, 2, 0}, 12);
  StrongCharacter& strong = makeStrong({0, 6, 0});
  std::vector<float> takeOffs;
  bool was = false;
  for (int i = 0; i < 60 * 4; ++i) {
    host->step();
    // Only the frame in which the flag rises is recorded, so each bounce gives one speed, read
    // before gravity has had time to change it much.
    if (pad.hasJumpedOn && !was) takeOffs.push_back(strong.rb->velocity().y);
    was = pad.hasJumpedOn;
  }
  ASSERT_GE(takeOffs.size(), 3u);
  for (float v : takeOffs) EXPECT_NEAR(v, 12.0f, 0.05f);  // the landing speed (from 6 up, then 0.82 s) is dropped
  EXPECT_EQ(softPulses(), static_cast<int>(takeOffs.size()));
  EXPECT_FALSE(pad.canJumpOnSeaSaw);
}

TEST_F(LauncherTests, AnArmedLandingFreezesAndPlaysBigJumpWithoutImpulseOrShake) {
  buildLevel();
  TheTrampoline& pad = makeTrampoline({4, 2, 0});
  // The pad is armed before the character exists, so its very first landing is already the armed
  // one.
  pad.jumpNow();
  StrongCharacter& strong = makeStrong({0, 2, 0});
  ASSERT_TRUE(host->runUntil([&] { return pad.hasJumpedOn; }, 200));
  const Vector3 at = strong.transform().position();
  EXPECT_EQ(strong.rb->locks, MotionLocks::All);
  EXPECT_EQ(strong.myAnimator->currentState(), "BigJump");
  EXPECT_EQ(softPulses(), 1);
  EXPECT_EQ(soundCopies(), 1);
  // The clips from characterStates carry no events, so no take-off comes and the character must
  // stay frozen for this whole second. Exactly zero means that the shake never began.
  EXPECT_EQ(shakeOver(60), 0.0f);
  EXPECT_LT(Vector3::distance(strong.transform().position(), at), 1e-3f);
  EXPECT_EQ(strong.rb->velocity(), Vector3::zero());
}

TEST_F(LauncherTests, TheBigJumpLandsOnTheMarkAfterTheAirTime) {
  openHost(0.02f);  // one physics step per frame
  Level L = buildLevel();
  TheTrampoline& pad = makeTrampoline({4, 2, 0}, 5, 1.0f);
  StrongCharacter& strong = makeStrong({0, 0, 0});
  // The locks hold the character at the origin during the first step; otherwise it would start to
  // fall before the jump is measured.
  strong.rb->setLocks(MotionLocks::All);
  host->step();
  ASSERT_EQ(strong.transform().position(), Vector3::zero());
  ASSERT_EQ(PhysicsWorld::current().gravity().y, -9.81f);
  // No landing happens here, so the body that a landing would have recorded is set by hand before
  // the jump.
  pad.rb = strong.rb;
  strong.doTheBigJump();
  EXPECT_EQ(strong.rb->locks, MotionLocks::None);
  const Vector3 v = strong.rb->velocity();
  EXPECT_NEAR(v.x, 4, 1e-4f);
  EXPECT_NEAR(v.y, 16.715f, 1e-3f);
  EXPECT_NEAR(v.z, 0, 1e-4f);
  host->runFor(1.0f);
  // The fixed-step integration lands a little low: half a step's worth of the fall speed change.
  EXPECT_LT(Vector3::distance(strong.transform().position(), {4, 2, 0}), 0.35f);
  // Over 50 steps the height falls short by about 0.02 x 29.43 / 2 = 0.29, which fits the 0.35
  // above. Nothing accelerates x, so it can be held to 0.01.
  EXPECT_NEAR(strong.transform().position().x, 4, 0.01f);
  EXPECT_FALSE(L.skinnyCam->activeSelf());
  // 1.0 + 0.52 s is just past the 1.5 s of the pan, while the check before it saw the camera still
  // off.
  host->runFor(0.52f);
  EXPECT_TRUE(L.skinnyCam->activeSelf());  // the pan began at the take-off and ended 1.5 s later
}

TEST_F(LauncherTests, TheMuscleShapeFollowsTheStrengthLevel) {
  // Ten points of weight for each level, held at 100: level 4 gives 40 and level 12 still gives
  // 100.
  const std::pair<int, float> rows[] = {{0, 0}, {4, 40}, {10, 100}, {12, 100}};
  for (auto [level, weight] : rows) {
    SCOPED_TRACE("strength level " + std::to_string(level));
    openHost();
    // The level must be stored before the character is made and takes its first step, since the
    // weight is read right after that step.
    Settings::setInt("UPGRADE_LEVEL_Strength", level);
    buildLevel();
    StrongCharacter& strong = makeStrong({0, 10, 0});
    host->step();
    EXPECT_EQ(strong.skinnedMesh->blendShapeWeight(0), weight);
  }
}

}  // namespace
}  // namespace sky::testing

// The aim-and-throw rig: heading and speed limits, the drawn arc, the projectile's flight, the example throw.
#include <cmath>

#include "AimingFixture.h"
#include "level_play/GameControllerExample.h"
#include "level_play/Grenade.h"
#include "level_play/GrenadeThrower.h"
#include "platform/physics/RigidBody.h"
#include "platform/store/SettingsStore.h"
#include "progression/DistanceManager.h"
#include "progression/UpgradeManager.h"

namespace sky::testing {

using namespace skytoss;
namespace {

// Steps a thrower built from code defaults and compares heading, speed, arc markers and flight
// with values worked out by hand. The templates are made first and handed over in the setup
// callback, and a first step lets the thrower create its markers before they are read. Input comes
// from scripted axes and keys, so each change shows after the next step. The last test leaves the
// thrower and checks the example controller, whose throw is scaled by a saved upgrade level and
// gated by a prompt.
class ProjectileAimingTests : public AimingTest {
 protected:
  /// A thrower with the code defaults, a bare marker template and, when `withGrenade`, a projectile template.
  GrenadeThrower& makeThrower(bool withGrenade = true) {
    markerTemplate = &rt().createObject("Marker");
    if (withGrenade) {
      grenadeTemplate = &rt().createObject("Projectile");
      // The template itself must not fly: its Grenade waits to be enabled on a copy.
      grenadeTemplate->addComponent<Grenade>().setEnabled(false);
    }
    return make<GrenadeThrower>("Thrower", [this, withGrenade](GrenadeThrower& t) {
      t.m_TrajectoryObject = markerTemplate;
      if (withGrenade) t.m_GrenadeObject = grenadeTemplate;
    });
  }

  /// Enabled Grenades other than the template's.
  std::vector<Grenade*> flying() {
    std::vector<Grenade*> out;
    // Without a projectile template the pointer is null, so the last condition excludes nothing.
    for (Component* c : rt().liveComponents())
      if (auto* g = dynamic_cast<Grenade*>(c); g && g->enabled() && &g->object() != grenadeTemplate) out.push_back(g);
    return out;
  }

  SceneObject* markerTemplate = nullptr;
  SceneObject* grenadeTemplate = nullptr;
};

// The tolerance applies to each axis separately, not to the distance between the points.
void expectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(ProjectileAimingTests, HeadingTurnsAtTheTurningSpeedAndStopsAtSixty) {
  GrenadeThrower& t = makeThrower();
  host->step();
  EXPECT_EQ(t.m_CurrentDesiredAngle, 0.0f);
  host->script().axis("Horizontal", 1);
  // 45 degrees in 30 frames is 1.5 per frame. Another 30 frames would reach 90, so the exact 60
  // comes from the limit. On the way back 180 frames could turn 270 degrees, more than the 120
  // needed to reach -60.
  host->step(30);
  EXPECT_NEAR(t.m_CurrentDesiredAngle, 45.0f, 1e-3f);
  host->step(30);
  EXPECT_EQ(t.m_CurrentDesiredAngle, 60.0f);
  host->script().axis("Horizontal", -1);
  host->step(180);
  EXPECT_EQ(t.m_CurrentDesiredAngle, -60.0f);
}

TEST_F(ProjectileAimingTests, SpeedStaysBetweenHalfAUnitAndTheSpeedOfTheGreatestRange) {
  GrenadeThrower& t = makeThrower();
  host->step();
  EXPECT_EQ(t.m_CurrentDesiredSpeed, 12.0f);
  host->script().axis("Vertical", -1);
  host->step(60);
  // An exact comparison works here because the speed has been cut off at the limit rather than
  // summed up to it.
  EXPECT_EQ(t.m_CurrentDesiredSpeed, 0.5f);
  host->script().axis("Vertical", 1);
  host->step(120);
  // The 45-degree speed for 30 units of flat range under 9.80665.
  EXPECT_NEAR(t.m_CurrentDesiredSpeed, std::sqrt(30.0f * 9.80665f), 1e-3f);
  EXPECT_NEAR(t.m_CurrentDesiredSpeed, 17.15f, 0.01f);
}

TEST_F(ProjectileAimingTests, MarkersFollowTheArcFromTheOriginAndPointAlongIt) {
  GrenadeThrower& t = makeThrower();
  host->step();
  ASSERT_EQ(t.m_TrajectoryObjects.size(), 20u);
  // Markers have to be copies; placing the template itself on the arc would move the object the
  // copies are made from.
  for (const auto& m : t.m_TrajectoryObjects) EXPECT_NE(m.get(), markerTemplate);
  const Vector3 m0 = t.m_TrajectoryObjects[0]->transform().position();
  const Vector3 m1 = t.m_TrajectoryObjects[1]->transform().position();
  expectNear(m0, Vector3::zero());
  expectNear(m1, {2.546f, 2.104f, 0});
  // Marker 2 lies 0.6 s along the same parabola.
  const float v = 12.0f * std::sqrt(0.5f);
  expectNear(t.m_TrajectoryObjects[2]->transform().position(), {v * 0.6f, v * 0.6f - 0.5f * 9.80665f * 0.36f, 0});
  // A marker's forward direction is the line to the next marker, not the exact tangent of the
  // curve.
  expectNear(t.m_TrajectoryObjects[0]->transform().forward(), (m1 - m0).normalized());
}

TEST_F(ProjectileAimingTests, APositiveHeadingTurnsTheArcTowardsMinusZ) {
  GrenadeThrower& t = makeThrower();
  host->step();
  // Set directly, with no axis held, so the next step keeps the heading and only lays out the arc
  // again.
  t.m_CurrentDesiredAngle = 30;
  host->step();
  const float flat = 12.0f * std::sqrt(0.5f) * 0.3f;
  const Vector3 m1 = t.m_TrajectoryObjects[1]->transform().position();
  // The factor 0.017453292 turns degrees into radians. The flat distance 2.546 splits into x =
  // 2.205 and z = -1.273, while the height stays 2.104 because the heading does not affect it.
  expectNear(m1, {flat * std::cos(30 * 0.017453292f), 2.104f, -flat * std::sin(30 * 0.017453292f)});
}

TEST_F(ProjectileAimingTests, NoMarkersWhenTheCountIsZero) {
  // No templates are set either, so a count of zero has to get through its frames without touching
  // them.
  GrenadeThrower& t = make<GrenadeThrower>("Thrower", [](GrenadeThrower& g) { g.m_NumTrajectoryPositions = 0; });
  host->step(3);
  EXPECT_TRUE(t.m_TrajectoryObjects.empty());
  EXPECT_TRUE(Log::errors().empty()) << loggedErrors();
}

TEST_F(ProjectileAimingTests, AThrownProjectileIsDestroyedInTheFrameItFirstDropsBelowGround) {
  makeThrower();
  host->step();
  host->script().keyDown(Key::LeftControl);
  host->step();  // the throw
  std::vector<Grenade*> g = flying();
  ASSERT_EQ(g.size(), 1u);
  // The Ref turns false once the object is destroyed, which ends the loop below. The plain
  // pointers in g must not be used after that.
  Ref<SceneObject> projectile(&g[0]->object());
  EXPECT_EQ(g[0]->m_Gravity, -9.80665f);
  expectNear(g[0]->m_CurrentVelocity, {8.485f, 8.485f, 0});
  // The projectile is still at the origin in the frame of the throw; its first move comes with the
  // next step.
  expectNear(projectile->transform().position(), Vector3::zero());

  // Holding the button does not throw again; each frame moves by the velocity from before the step.
  int frames = 0;
  float y = 0, vy = 0;
  // The frame limit keeps a projectile that never lands from hanging the test.
  while (projectile && frames < 300) {
    // Height and speed are saved before the step, because they cannot be read once the step has
    // destroyed the projectile.
    y = projectile->transform().position().y;
    vy = projectile->component<Grenade>()->m_CurrentVelocity.y;
    EXPECT_GE(y, 0.0f) << "frame " << frames;
    host->step();
    ++frames;
    EXPECT_LE(flying().size(), 1u);
  }
  ASSERT_FALSE(projectile) << "still flying after 300 frames";
  // Repeats the last move from the saved values: the height it ended at has to be below ground.
  EXPECT_LT(y + vy * dt(), 0.0f) << "destroyed before it dropped below ground";
  const float exactLanding = 2.0f * 8.485281f / 9.80665f;  // 1.7305 s
  EXPECT_GT(frames * dt(), exactLanding);
  // Moving by the old velocity makes the stepped path return to the ground one frame later than
  // the exact one, and the drop below ground is seen at most one frame after that.
  EXPECT_LE(frames * dt(), exactLanding + 2 * dt());
}

TEST_F(ProjectileAimingTests, EveryPressThrowsOneMoreProjectile) {
  makeThrower();
  host->step();
  for (int i = 0; i < 3; ++i) {
    host->script().keyDown(Key::LeftControl);
    host->step();
    // The key has to be released for a frame, since a held key throws only once.
    host->script().keyUp(Key::LeftControl);
    host->step();
  }
  EXPECT_EQ(flying().size(), 3u);
}

TEST_F(ProjectileAimingTests, WithoutAProjectileTemplateFiringDoesNothing) {
  makeThrower(false);
  host->step();
  host->script().keyDown(Key::LeftControl);
  host->step(2);
  EXPECT_TRUE(flying().empty());
  EXPECT_TRUE(Log::errors().empty()) << loggedErrors();
}

TEST_F(ProjectileAimingTests, ThrowPlayerTwiceThrowsOnceScaledByStrength) {
  // The level is stored before the manager is made. It counts from zero, so level 2 picks the
  // third step of the ladder below, with the value 1.5.
  Settings::setInt(std::string(PersistedKeys::upgradeLevelPrefix) + "Strength", 2);
  auto catalogue = std::make_shared<UpgradeConfigScriptableObject>();
  catalogue->upgradeConfigData.push_back({"Strength", "", 0, {{0.5f, 5}, {1.0f, 100}, {1.5f, 250}}});
  make<UpgradeManager>("Upgrades", [&](UpgradeManager& m) { m.upgradeConfig = catalogue; });
  make<DistanceManager>("Distance");
  SceneObject& space = rt().createObject("PressSpace");
  SceneObject& esc = rt().createObject("PressEsc");
  // Starts hidden, so that the throw can be seen to show it.
  esc.setActive(false);
  // Without gravity the velocity comes from the throws alone.
  RigidBody& body = make<RigidBody>("Player", [](RigidBody& b) { b.useGravity = false; });
  GameControllerExample& ex = make<GameControllerExample>("Example", [&](GameControllerExample& e) {
    e.player = &body;
    e.pressSpaceTxt = &space;
    e.pressEscTxt = &esc;
    e.throwForce = {0, 2, 1};
  });
  host->step();
  EXPECT_TRUE(Log::errors().empty()) << loggedErrors();

  ex.ThrowPlayer();
  ex.ThrowPlayer();
  // One throw gives (0, 2, 1) x 1.5 = (0, 3, 1.5). The second call found the prompt hidden and
  // added nothing.
  expectNear(body.velocity(), {0, 3, 1.5f});
  EXPECT_FALSE(space.activeSelf());
  EXPECT_TRUE(esc.activeSelf());

  // Shown again, the prompt allows one more throw.
  space.setActive(true);
  callMethod(ex, "ThrowPlayer");
  // A throw adds to the velocity the body already has, so the result is twice the first one.
  expectNear(body.velocity(), {0, 6, 3});
}

}  // namespace
}  // namespace sky::testing

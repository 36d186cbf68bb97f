// Trigger and collision reactions: entered once per contact, again after it ended, safe to destroy in.
#include "PhysicsFixture.h"

namespace sky::test {
namespace {

// A ball with gravity off that glides along x through whatever stands at the origin.
struct Glider {
  // The three pointers own nothing and are not cleared when the object is destroyed. A test that
  // lets the object die must watch it through a Ref instead.
  SceneObject* object;
  RigidBody* body;
  Recorder* recorder;
};

class ContactTest : public PhysicsTest {
 protected:
  // Builds a ball of radius 0.25 and mass 1 that keeps its velocity, as gravity is off. The
  // recorder is attached before any step runs, so it also sees a contact that exists from the
  // start.
  Glider glider(const Vector3& from, const Vector3& velocity) {
    SceneObject& o = object("Glider", from);
    SphereCollider& s = o.addComponent<SphereCollider>();
    s.radius = 0.25f;
    RigidBody& rb = body(o, 1, false);
    rb.setVelocity(velocity);
    return {&o, &rb, &o.addComponent<Recorder>()};
  }
};

TEST_F(ContactTest, TriggerOverlapEntersOnceAndAgainAfterLeaving) {
  SceneObject& gate = object("Gate", {0, 0, 0});
  BoxCollider& volume = box(gate, {2, 2, 2}, true);
  Recorder& gateLog = gate.addComponent<Recorder>();
  Glider g = glider({-3, 0, 0}, {5, 0, 0});
  steps(60);  // 6 units: through the gate and out the far side
  // The glider touches the gate from x = -1.25 to 1.25, about 25 steps, yet one entry is logged.
  // These are assertions because the entries are indexed below.
  ASSERT_EQ(gateLog.triggers.size(), 1u);
  ASSERT_EQ(g.recorder->triggers.size(), 1u);
  EXPECT_TRUE(gateLog.collisions.empty());
  EXPECT_EQ(gateLog.triggers[0].object, g.object);
  // Each side is told about the other: the gate gets the glider's object and body, the glider gets
  // the gate's collider. The gate has no rigid body, so that body is null.
  EXPECT_EQ(gateLog.triggers[0].body, g.body);
  EXPECT_EQ(g.recorder->triggers[0].collider, &volume);
  EXPECT_EQ(g.recorder->triggers[0].body, nullptr);
  // The trigger does not push.
  EXPECT_NEAR(g.body->velocity().x, 5, 1e-4f);
  // Sends the ball back through the gate. The first overlap has ended by now, so this pass counts
  // as a new entry on both sides.
  g.body->setVelocity({-5, 0, 0});
  steps(60);
  EXPECT_EQ(gateLog.triggers.size(), 2u);
  EXPECT_EQ(g.recorder->triggers.size(), 2u);
}

TEST_F(ContactTest, LastingOverlapEntersOnce) {
  SceneObject& zone = object("Zone", {0, 0, 0});
  box(zone, {4, 4, 4}, true);
  Recorder& log = zone.addComponent<Recorder>();
  // Starts at rest inside the zone: being there at the first step counts as entering, and the 100
  // steps of overlap add nothing.
  Glider g = glider({0, 0, 0}, {0, 0, 0});
  steps(100);
  EXPECT_EQ(log.triggers.size(), 1u);
  EXPECT_EQ(g.recorder->triggers.size(), 1u);
}

TEST_F(ContactTest, CollisionEntersOnceWhileResting) {
  SceneObject& g = ground();
  Recorder& groundLog = g.addComponent<Recorder>();
  SceneObject& crate = object("Crate", {0, 1, 0});
  box(crate, {1, 1, 1});
  RigidBody& rb = body(crate);
  Recorder& crateLog = crate.addComponent<Recorder>();
  steps(150);
  ASSERT_EQ(groundLog.collisions.size(), 1u);
  ASSERT_EQ(crateLog.collisions.size(), 1u);
  EXPECT_EQ(groundLog.collisions[0].object, &crate);
  EXPECT_EQ(groundLog.collisions[0].body, &rb);
  EXPECT_EQ(crateLog.collisions[0].object, &g);
  // In the crate's own record the normal points up, away from the ground and towards the crate.
  EXPECT_GT(crateLog.collisions[0].normal.y, 0.9f);
  EXPECT_TRUE(groundLog.triggers.empty());
  // Lifted off and dropped again: a new contact.
  crate.transform().setPosition({0, 2, 0});
  // The move ends the old contact; the crate then falls 1.5 units and lands well within these two
  // seconds.
  steps(100);
  EXPECT_EQ(groundLog.collisions.size(), 2u);
}

TEST_F(ContactTest, ColliderOnAChildReportsToItsObjectAndTheBodysObject) {
  SceneObject& gate = object("Gate", {0, 0, 0});
  box(gate, {2, 2, 2}, true);
  SceneObject& rider = object("Rider", {-3, 0, 0});
  RigidBody& rb = body(rider, 1, false);
  Recorder& riderLog = rider.addComponent<Recorder>();
  // The collider sits on this child while the rigid body is on the parent, so the contact has two
  // objects to report to.
  SceneObject& foot = object("Foot", {-3, 0, 0}, &rider.transform());
  SphereCollider& s = foot.addComponent<SphereCollider>();
  s.radius = 0.25f;
  Recorder& footLog = foot.addComponent<Recorder>();
  rb.setVelocity({5, 0, 0});
  // Three units at 0.1 per step bring the foot to the middle of the gate, so it has entered and
  // not left.
  steps(30);
  ASSERT_EQ(footLog.triggers.size(), 1u);
  ASSERT_EQ(riderLog.triggers.size(), 1u);
  EXPECT_EQ(riderLog.triggers[0].object, &gate);
  // Both logs must name the same collider, the gate's, as they describe one contact.
  EXPECT_EQ(footLog.triggers[0].collider, riderLog.triggers[0].collider);
}

TEST_F(ContactTest, TriggersOnABodyFollowIt) {
  SceneObject& gate = object("Post", {0, 0, 0});
  box(gate, {0.5f, 0.5f, 0.5f});
  Recorder& postLog = gate.addComponent<Recorder>();
  SceneObject& rider = object("Rider", {-4, 0, 0});
  RigidBody& rb = body(rider, 1, false);
  SceneObject& sensor = object("Sensor", {-4, 0, 0}, &rider.transform());
  box(sensor, {1, 1, 1}, true);
  rb.setVelocity({5, 0, 0});
  // The sensor reaches the post when the rider is at x = -0.75 and still overlaps it at the end,
  // at 0. The rider has no solid collider of its own, so the post logs a trigger and no collision.
  steps(40);
  EXPECT_EQ(postLog.triggers.size(), 1u);
  EXPECT_TRUE(postLog.collisions.empty());
}

// Destroys whatever enters it, as a pickup does.
struct Eater : Component {
  SKY_COMPONENT(Eater)
  int eaten = 0;
  // Destroys the other object inside the callback, while the step's contacts are still being
  // reported. Whatever runs after it must not use c.object again.
  void onTriggerEnter(const Contact& c) override {
    ++eaten;
    destroyNow(*c.object);
  }
};

TEST_F(ContactTest, ReactionMayDestroyTheOtherObject) {
  SceneObject& mouth = object("Mouth", {0, 0, 0});
  box(mouth, {2, 2, 2}, true);
  Eater& eater = mouth.addComponent<Eater>();
  // At -0.5 and 0.5 with radius 0.25 both balls lie inside the mouth without touching each other,
  // so two contacts are pending when the first ball is destroyed.
  Glider a = glider({-0.5f, 0, 0}, {});
  Glider b = glider({0.5f, 0, 0}, {});
  // A Ref tests false once its object is destroyed; the plain pointers in a and b would be left
  // dangling.
  Ref<SceneObject> ra(a.object), rb(b.object);
  steps(2);
  EXPECT_EQ(eater.eaten, 2);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
  // Extra steps after the destruction: a stale contact reported again would push the final count
  // above 3.
  steps(5);
  Glider c = glider({0, 0, 0}, {});
  (void)c;
  steps(1);
  EXPECT_EQ(eater.eaten, 3);
}

TEST_F(ContactTest, ReplacedMeshColliderKeepsReacting) {
  SceneObject& floor = object("Floor", {0, 0, 0});
  floor.addComponent<TestMesh>().mesh = floorMesh(20);
  // A pointer and not a reference, because it moves on to the new collider in each round.
  MeshCollider* collider = &floor.addComponent<MeshCollider>();
  Recorder& floorLog = floor.addComponent<Recorder>();
  SceneObject& crate = object("Crate", {0, 1, 0});
  box(crate, {1, 1, 1});
  body(crate);
  steps(60);
  ASSERT_EQ(floorLog.collisions.size(), 1u);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
  for (int round = 0; round < 2; ++round) {
    // The new collider is added before the old one is destroyed, so the floor has one throughout
    // and the swap falls between two steps.
    MeshCollider& fresh = floor.addComponent<MeshCollider>();
    host.runtime().destroyNow(*collider);
    collider = &fresh;
    crate.transform().setPosition({0, 1.5f, 0});
    steps(60);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f) << "fell through on round " << round;
    // One landing before the loop and one per round: 2 entries after round 0 and 3 after round 1.
    // A lost reaction or a double one from the two colliders would both show here.
    ASSERT_EQ(floorLog.collisions.size(), 2u + round);
    EXPECT_EQ(&floorLog.collisions.back().object->transform(), &crate.transform());
  }
}

}  // namespace
}  // namespace sky::test

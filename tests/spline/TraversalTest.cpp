// Carrying an object along a road's spline points, the end notification, and halting at walls.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/host/Host.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "spline/TraverseSpline.h"
#include "SplineFixtures.h"

using namespace skytoss;
using namespace spline_test;

namespace {

// Sets the host's frame length, so a test can work out distances as speed times seconds times the
// number of steps.
sky::HostOptions frames(float seconds) {
  sky::HostOptions o;
  o.frameTime = seconds;
  return o;
}

// road; traverser -> rider -> character (kinematic body with a unit box).
struct Rig {
  // world is a reference obtained from host's runtime, so host has to be constructed first.
  // Members are initialised in declaration order, which is why host is declared above world.
  explicit Rig(float frameTime) : host(frames(frameTime)), world(host.runtime().install<sky::PhysicsWorld>()) {
    // The worked frames are longer than the host's usual cap.
    host.runtime().clock().maxDelta = 1.0f;
    // OnFinish is static and therefore shared by all traversers. The handler captures this, so a
    // Rig must stay at one address while it is subscribed.
    token = TraverseSpline::OnFinish.subscribe([this] { ++finished; });
  }
  // Without this the static notification would keep a handler pointing at a destroyed Rig, and a
  // traversal finishing in a later test would call it.
  ~Rig() { TraverseSpline::OnFinish.unsubscribe(token); }
  // Lets one Rig serve several table rows: it destroys the tracked objects and resets the finish
  // count. Afterwards road, traverser and character must not be used until build sets them again.
  void clear() {
    for (auto* o : made) host.runtime().destroyNow(*o);
    made.clear();
    finished = 0;
  }

  // Builds the scene inside one batch, which holds back the created hooks until endBatch. By then
  // the road, speed and child objects are in place, so the traverser can find its character as
  // soon as build returns.
  void build(std::vector<Vector3> points, float speed, float sweepDist = 0) {
    auto& rt = host.runtime();
    rt.beginBatch();
    road = &rt.createObject("road").addComponent<MeshDataHolder>();
    made.push_back(&road->object());
    // Every point faces +z whatever the layout of the list, so the points' rotations do not follow
    // the direction of the legs.
    for (auto& p : points) road->splinePoints.push_back(SplinePoint(p, Vector3::forward()));
    auto& obj = rt.createObject("traverser");
    made.push_back(&obj);
    auto& rider = rt.createObject("rider", &obj.transform());
    character = &rt.createObject("character", &rider.transform());
    auto& body = character->addComponent<sky::RigidBody>();
    // A kinematic body without gravity stays where its transforms put it, so the positions the
    // tests read come from the traversal alone.
    body.kinematic = true;
    body.useGravity = false;
    character->addComponent<sky::BoxCollider>();
    traverser = &obj.addComponent<TraverseSpline>();
    traverser->road = road;
    traverser->traversalSpeed = speed;
    traverser->sweepDist = sweepDist;
    rt.endBatch();
  }
  sky::SceneObject& box(const char* name, const char* tag, const Vector3& pos) {
    auto& o = host.runtime().createObject(name);
    o.setTag(tag);
    o.transform().setPosition(pos);
    o.addComponent<sky::BoxCollider>();
    made.push_back(&o);
    return o;
  }
  Vector3 at() const { return traverser->transform().position(); }

  sky::HeadlessHost host;
  sky::PhysicsWorld& world;
  MeshDataHolder* road = nullptr;
  TraverseSpline* traverser = nullptr;
  sky::SceneObject* character = nullptr;
  std::vector<sky::SceneObject*> made;
  int finished = 0;
  Notification::Token token = 0;
};

}  // namespace

TEST(Traversal, FramesAlongThreePoints) {
  Rig f(0.5f);
  f.build({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 0.5f);
  EXPECT_TRUE(f.traverser->playerCharacter);
  struct Frame { int frame; Vector3 pos; int point; float fraction; bool last; };
  // Each frame covers 0.5 * 0.5 = 0.25 units of a leg of length 1, so the fraction grows by 0.25.
  // On frame 4 it reaches 1, the index moves to 1 and the fraction returns to 0. Frame 8 does the
  // same at the last point and sends the notification.
  const Frame expected[] = {
      {1, {0, 0, 0.25f}, 0, 0.25f, false},
      {4, {0, 0, 1}, 1, 0, false},
      {8, {0, 0, 2}, 2, 0, true},
  };
  int frame = 0;
  for (const Frame& e : expected) {
    // The table holds absolute frame numbers but step takes a count, so the difference is stepped:
    // 1, then 3, then 4.
    f.host.step(e.frame - frame);
    frame = e.frame;
    EXPECT_TRUE(near(f.at(), e.pos, 1e-5f)) << "frame " << e.frame;
    EXPECT_EQ(f.traverser->currentSplinePoint, e.point) << "frame " << e.frame;
    EXPECT_FLOAT_EQ(f.traverser->lerpPecent, e.fraction) << "frame " << e.frame;
    EXPECT_EQ(f.traverser->atTheLastSplinePoint, e.last) << "frame " << e.frame;
    EXPECT_EQ(f.finished, e.last ? 1 : 0) << "frame " << e.frame;
  }
  // Further frames after the end must neither move the object nor notify again.
  f.host.step(5);
  EXPECT_EQ(f.finished, 1);
  EXPECT_TRUE(near(f.at(), {0, 0, 2}, 1e-6f));
}

TEST(Traversal, SurplusIsNotCarriedOver) {
  Rig f(1.0f);
  // One frame is worth 3 units but the leg is 1 long. The object stops at point 1 and the other 2
  // units are dropped; if they were carried over, the first frame would already finish the road.
  f.build({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 3);
  f.host.step();
  EXPECT_TRUE(near(f.at(), {0, 0, 1}, 1e-6f));
  EXPECT_EQ(f.traverser->currentSplinePoint, 1);
  EXPECT_EQ(f.finished, 0);
  f.host.step();
  EXPECT_TRUE(near(f.at(), {0, 0, 2}, 1e-6f));
  EXPECT_EQ(f.finished, 1);
}

TEST(Traversal, SpeedEdgeCases) {
  Rig f(0.5f);
  struct Case { float speed; std::vector<Vector3> points; int frames; Vector3 pos; int point; int finishes; };
  const Case cases[] = {
      {0, {{1, 2, 3}, {1, 2, 4}}, 4, {1, 2, 3}, 0, 0},            // halts where it was placed
      {-1, {{0, 0, 0}, {0, 0, 1}}, 6, {0, 0, 0}, 0, 0},           // stays at the leg's start, never ends
      {1, {{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 1, {0, 0, 0}, 1, 0},  // a zero leg passes in a frame
      {1, {{5, 0, 5}}, 1, {5, 0, 5}, 0, 1},                       // one point: finished at once
  };
  for (const Case& c : cases) {
    // Each row needs fresh objects, since index, fraction and end flag live in the traverser. The
    // finish count lives in the Rig and is reset by clear.
    f.build(c.points, c.speed);
    f.host.step(c.frames);
    EXPECT_TRUE(near(f.at(), c.pos, 1e-6f)) << c.speed;
    EXPECT_EQ(f.traverser->currentSplinePoint, c.point) << c.speed;
    EXPECT_EQ(f.finished, c.finishes) << c.speed;
    f.clear();
  }
}

TEST(Traversal, EmptyRoadIsNothingToTraverse) {
  Rig f(0.5f);
  f.build({}, 1);
  f.host.step(3);
  EXPECT_TRUE(near(f.at(), {0, 0, 0}));
  EXPECT_EQ(f.finished, 0);
  // A spline laid later is followed from its first point on.
  f.road->splinePoints = {SplinePoint({0, 0, 0}, {0, 0, 1}), SplinePoint({0, 0, 4}, {0, 0, 1})};
  // The traverser picks up the new points without being rebuilt: one frame at speed 1 covers 0.5
  // of the 4 units.
  f.host.step();
  EXPECT_TRUE(near(f.at(), {0, 0, 0.5f}));
}

TEST(TraversalWalls, BlockingDistanceIsExclusive) {
  // Speed 1 at 0.25 s frames: the blocking distance is sweepDist + 0.25.
  Rig f(0.25f);
  struct Case { const char* name; float nudge; bool blocked; };
  for (Case c : {Case{"exactly at", 0, false}, Case{"slightly nearer", 1e-3f, true}}) {
    // Speed 0 keeps the object at its start during the first frame, so the distance measured next
    // is still the one the second frame meets.
    f.build({{0, 0, 0}, {0, 0, 10}}, 0);
    f.box("wall", "walls", {0, 0, 3});
    f.host.step();
    // Measures with the character's own sweep, because the test needs the exact float the
    // traversal will compare. The nominal value is 3 minus half a unit for each box, or 2, but the
    // sweep may differ from it slightly.
    auto hit = f.traverser->playerCharacter->sweep(Vector3::forward(), 5);
    ASSERT_TRUE(hit) << c.name;
    ASSERT_EQ(hit->tag, "walls");
    EXPECT_NEAR(hit->distance, 2.0f, 0.06f);
    // Subtracting 0.25 and adding it back can round to a neighbouring float. The loops move
    // sweepDist one representable value at a time until the sum equals the hit distance, because
    // even the smallest difference would put the first case on one side of the limit.
    float sweepDist = hit->distance - 0.25f;
    while (sweepDist + 0.25f < hit->distance) sweepDist = std::nextafter(sweepDist, 10.0f);
    while (sweepDist + 0.25f > hit->distance) sweepDist = std::nextafter(sweepDist, -10.0f);
    ASSERT_EQ(sweepDist + 0.25f, hit->distance);
    // With no nudge the limit equals the distance and the object moves on, to a fraction of 0.25 /
    // 10 = 0.025. With 0.001 added the hit is inside the limit and the fraction stays 0.
    f.traverser->sweepDist = sweepDist + c.nudge;
    f.traverser->traversalSpeed = 1;
    f.host.step();
    EXPECT_EQ(f.traverser->lerpPecent == 0.0f, c.blocked) << c.name;
    f.clear();
  }
}

TEST(TraversalWalls, OnlyTheClosestWallsHitWithinFiveUnitsBlocks) {
  Rig f(0.25f);
  struct Case { const char* name; std::vector<std::pair<const char*, float>> boxes; float sweepDist; bool blocked; };
  // The gap to a box is its z minus 1, and the limit is sweepDist + 0.25. Walls at 3 give 2 <
  // 3.25, so they block. Walls at 5 give 4 < 6.25 but the untagged box is hit first. Walls at 6.6
  // give 5.6, beyond the sweep's reach even though sweepDist is 100.
  const Case cases[] = {
      {"walls ahead", {{"walls", 3}}, 3, true},
      {"untagged ahead", {{"Untagged", 3}}, 3, false},
      {"walls behind an untagged box", {{"Untagged", 3}, {"walls", 5}}, 6, false},
      {"walls beyond five units", {{"walls", 6.6f}}, 100, false},
  };
  for (const Case& c : cases) {
    f.build({{0, 0, 0}, {0, 0, 10}}, 1, c.sweepDist);
    for (auto& [tag, z] : c.boxes) f.box("box", tag, {0, 0, z});
    f.host.step(3);
    EXPECT_EQ(f.traverser->lerpPecent == 0.0f, c.blocked) << c.name;
    EXPECT_EQ(f.at().z == 0.0f, c.blocked) << c.name;
    f.clear();
  }
}

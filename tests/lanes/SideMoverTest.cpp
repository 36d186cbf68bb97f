// The side mover's steps across the road, its edge placement and its approach to walls.
#include <gtest/gtest.h>

#include "lanes/SideMover.h"
#include "platform/host/Host.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "spline/TraverseSpline.h"

using namespace skytoss;
using sky::Vector3;

namespace {

sky::HostOptions fixedFrames() {
  sky::HostOptions o;
  o.frameTime = 0.02f;
  return o;
}

// follower (TraverseSpline on a road 10 wide) -> mover -> character (kinematic body with a 0.5 box).
struct Lane {
  explicit Lane(float moverX) : host(fixedFrames()), world(host.runtime().install<sky::PhysicsWorld>()) {
    auto& rt = host.runtime();
    rt.beginBatch();
    auto& road = rt.createObject("road").addComponent<MeshDataHolder>();
    road.meshWidth = 10;
    auto& follower = rt.createObject("follower");
    follower.transform().setPosition({0, 1, 5});
    auto& followerComp = follower.addComponent<TraverseSpline>();
    followerComp.road = road;
    swerve = &follower.addComponent<SwerveInputSystem>();
    auto& moverObj = rt.createObject("mover", &follower.transform());
    moverObj.transform().setLocalPosition({moverX, 0, 0});
    auto& character = rt.createObject("character", &moverObj.transform());
    character.setTag("Player");
    auto& body = character.addComponent<sky::RigidBody>();
    body.kinematic = true;
    body.useGravity = false;
    character.addComponent<sky::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    mover = &moverObj.addComponent<SideMover>();
    mover->lateralSpeed = 0.2f;
    mover->roadEdgeMargin = 1;
    mover->sweepDist = 0.3f;
    mover->swerveInputSystem = swerve;
    rt.endBatch();
    host.step();  // before the first frame: the road's width is read
  }
  /// One frame with a drag of `pixels`; nothing touches the pointer, so the amount stays as set.
  void drag(float pixels) {
    swerve->_moveFactorX = pixels;
    host.step();
  }
  Vector3 at() const { return mover->transform().position(); }

  sky::HeadlessHost host;
  sky::PhysicsWorld& world;
  SwerveInputSystem* swerve = nullptr;
  SideMover* mover = nullptr;
};

}  // namespace

TEST(SideMover, ReadsTheRoadAndItsBody) {
  Lane lane(0);
  EXPECT_FLOAT_EQ(lane.mover->roadWidth, 10);
  EXPECT_TRUE(lane.mover->playerCharacter);
  EXPECT_TRUE(lane.mover->edgeL() == Vector3(-4, 1, 5));
  EXPECT_TRUE(lane.mover->edgeR() == Vector3(4, 1, 5));
  EXPECT_FLOAT_EQ(lane.mover->centerToEdgeL(), 4);
}

TEST(SideMover, StepsAndEdges) {
  struct Case { const char* name; float startX; float pixels; Vector3 expected; };
  const Case cases[] = {
      {"left edge reached", -3.9f, -1, {-4, 1, 5}},
      {"ordinary step left", -3.0f, -1, {-3.2f, 1, 5}},
      {"left half can move right", -3.9f, 1, {-3.7f, 1, 5}},
      {"right edge reached", 3.85f, 1, {4, 1, 5}},
      {"no drag", 1.0f, 0, {1, 1, 5}},
      {"from the centre", 0.0f, -2, {-0.4f, 1, 5}},
  };
  for (const Case& c : cases) {
    Lane lane(c.startX);
    lane.drag(c.pixels);
    Vector3 p = lane.at();
    EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.name;
    EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.name;
  }
}

TEST(SideMover, EdgePlacementLinesUpWithTheCentre) {
  Lane lane(-3.9f);
  lane.mover->transform().setLocalPosition({-3.9f, 0.4f, 0.3f});
  lane.drag(-1);
  EXPECT_TRUE(lane.at() == Vector3(-4, 1, 5)) << lane.at().toString();
}

TEST(SideMover, ClosesInOnWallsOnly) {
  struct Case { const char* tag; float side; bool approach; };
  for (Case c : {Case{"walls", -1, true}, Case{"Untagged", -1, false}, Case{"walls", 1, true}}) {
    Lane lane(0);
    // A box whose near face is 0.5 beyond the character's side.
    auto& wall = lane.host.runtime().createObject("wall");
    wall.setTag(c.tag);
    wall.transform().setPosition({c.side * (0.25f + 0.5f + 0.5f), 1, 5});
    wall.addComponent<sky::BoxCollider>();
    auto hit = lane.mover->playerCharacter->sweep(Vector3::right() * c.side, 10);
    ASSERT_TRUE(hit) << c.tag;
    EXPECT_NEAR(hit->distance, 0.5f, 0.06f);
    // sweepDist 0.3 and a step of 0.3 (1.5 pixels): the wall is inside the clearance.
    lane.drag(1.5f * c.side);
    float expected = c.approach ? c.side * hit->distance * 0.02f : c.side * 0.3f;
    EXPECT_NEAR(lane.at().x, expected, 1e-4f) << c.tag << " " << c.side;
  }
}

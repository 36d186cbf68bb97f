// Spline data stored with scenes, copies of holders, and the hazard that reloads the level.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/content/Copy.h"
#include "platform/host/Host.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/PlatformServices.h"
#include "spline/SplineTypes.h"
#include "spline/TraverseSpline.h"
#include "spline/WinLoseCondition.h"
#include "SplineFixtures.h"

using namespace skytoss;
using namespace spline_test;
namespace fs = std::filesystem;

namespace {

// SetUp runs for every test, while the types are to be registered once per process.
void registerOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    sky::registerPlatformTypes();
    registerSplineTypes();
  });
}

// The follower finds its road by the id given in ref, and its speed of 0 keeps it from finishing
// the road during a test. Hazard, player and crate stand at least 20 units apart, so nothing
// touches until a test moves something into the hazard at x 20.
const char* kTrack = R"({"name": "track", "objects": [
  {"id": "road", "name": "Road", "components": [{"type": "MeshDataHolder", "fields": {
     "path": {"segmentEnds": [[0, 0, 0], [0, 0, 10], [4, 0, 12]],
              "curveControllers": [[0, 0, 5], [0, 0, 5], [0, 0, 11], [2, 0, 12]],
              "segmentVectors": [[0, 0, 10], [4, 0, 0]], "recordedPreVerticalDir": [0, 0, 1]},
     "splinePoints": [{"position": [0, 0, 0], "rotation": [0, 0, 0]}, {"position": [0, 0, 40], "rotation": [0, 90, 0]}],
     "meshWidth": 6}}]},
  {"id": "follower", "name": "Follower", "components": [{"type": "TraverseSpline", "fields": {
     "road": {"ref": "road", "component": "MeshDataHolder"}, "traversalSpeed": 0, "sweepDist": 0.5}}]},
  {"id": "banner", "name": "Banner", "components": [{"type": "WinLoseCondition"}]},
  {"id": "hazard", "name": "Hazard", "transform": {"position": [20, 0, 0]},
   "components": [{"type": "BoxCollider", "fields": {"trigger": true}}, {"type": "Murderer"}]},
  {"id": "player", "name": "Player", "tag": "Player", "transform": {"position": [0, 0, -20]},
   "components": [{"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "BoxCollider"}]},
  {"id": "crate", "name": "Crate", "tag": "Untagged", "transform": {"position": [0, 0, -40]},
   "components": [{"type": "RigidBody", "fields": {"useGravity": false}}, {"type": "BoxCollider"}]}
]})";

struct TrackScene : ::testing::Test {
  fs::path dir;
  std::unique_ptr<sky::HeadlessHost> host;
  sky::SceneManager* scenes = nullptr;

  void SetUp() override {
    registerOnce();
    // Seed and test name go into the folder name, so the tests of one run don't write into each
    // other's files.
    dir = fs::temp_directory_path() / ("skytoss-spline-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "scenes.json") << R"({"scenes": ["scenes/empty.json", "scenes/track.json"]})";
    std::ofstream(dir / "scenes/empty.json") << R"({"objects": []})";
    std::ofstream(dir / "scenes/track.json") << kTrack;
    sky::HostOptions o;
    o.frameTime = 0.02f;
    host = std::make_unique<sky::HeadlessHost>(o);
    host->runtime().install<sky::PhysicsWorld>();
    scenes = &host->runtime().install<sky::SceneManager>(dir.string());
    // Index 1 is the track; the empty scene takes index 0, so the later check for scene 1 can't
    // pass merely because 0 is the default.
    scenes->loadSceneNow(1);
  }
  void TearDown() override {
    // The host goes first, since its scene manager was set up on this folder, and the folder is
    // deleted after that.
    host.reset();
    fs::remove_all(dir);
  }
  sky::SceneObject& named(const char* name) {
    sky::SceneObject* o = host->runtime().findByName(name);
    // A wrong name ends the test with a clear message instead of a null dereference.
    if (!o) throw sky::MissingKeyError(std::string("no object ") + name);
    return *o;
  }
};

}  // namespace

TEST_F(TrackScene, HolderDataLoadsAsStored) {
  auto& holder = named("Road").expectComponent<MeshDataHolder>();
  Path& p = holder.GetPath();
  expectArray(p.SegmentEnds(), {{0, 0, 0}, {0, 0, 10}, {4, 0, 12}}, "points");
  expectArray(p.CurveControllers(), {{0, 0, 5}, {0, 0, 5}, {0, 0, 11}, {2, 0, 12}}, "controllers");
  expectArray(p.SegmentVectors(), {{0, 0, 10}, {4, 0, 0}}, "vectors");
  EXPECT_EQ(p.RecordedPreVerticalDir(), Vector3(0, 0, 1));
  ASSERT_EQ(holder.SplinePoints().size(), 2u);
  EXPECT_TRUE(near(holder.SplinePoints()[1].position, {0, 0, 40}));
  // Rotations are stored as three angles in degrees, so the comparison is between rotations and
  // not between the stored numbers.
  EXPECT_TRUE(sameRotation(holder.SplinePoints()[1].rotation, Quaternion::euler(0, 90, 0)));
  EXPECT_EQ(holder.MeshWidth(), 6.0f);
  auto& follower = named("Follower").expectComponent<TraverseSpline>();
  EXPECT_EQ(follower.road.tryGet(), &holder);
  EXPECT_EQ(follower.sweepDist, 0.5f);

  // Written back and read again, the path and the spline points survive.
  std::string written = scenes->writeLoadedScene();
  scenes->loadSceneFromText(written, "written");
  // Looked up afresh after the load: the references taken before it belong to the earlier objects
  // and should not be used from here on.
  auto& again = named("Road").expectComponent<MeshDataHolder>();
  expectArray(again.GetPath().CurveControllers(), {{0, 0, 5}, {0, 0, 5}, {0, 0, 11}, {2, 0, 12}}, "controllers");
  EXPECT_TRUE(sameRotation(again.SplinePoints()[1].rotation, Quaternion::euler(0, 90, 0)));
}

TEST_F(TrackScene, CopiedHolderHasItsOwnPath) {
  auto& road = named("Road");
  auto& copy = sky::copyOf(road);
  auto& original = road.expectComponent<MeshDataHolder>();
  auto& copied = copy.expectComponent<MeshDataHolder>();
  // Compares the array handles, not their contents. A path can share arrays with another one, so
  // equal contents would not show that the copy is independent.
  EXPECT_NE(copied.GetPath().SegmentEnds(), original.GetPath().SegmentEnds());
  copied.GetPath().AddSegmentTowards({1, 0, 0}, 5, 1, 0.5f);
  EXPECT_EQ(copied.GetPath().NumberOfPoints(), 4);
  EXPECT_EQ(original.GetPath().NumberOfPoints(), 3);
}

TEST_F(TrackScene, OnlyThePlayerTriggersTheRestart) {
  // The value 7 serves as a marker. Reloading creates the banner's condition again, which sets the
  // counter to 0, so a 7 that survives shows that no reload took place.
  WinLoseCondition::_Counter = 7;
  sky::Ref<sky::SceneObject> crate = &named("Crate");
  crate->transform().setPosition({20, 0, 0});
  host->step(3);
  EXPECT_TRUE(crate) << "a crate in the hazard reloaded the scene";
  EXPECT_EQ(WinLoseCondition::_Counter, 7);

  // A Ref tests false once its object is gone, which is how the reload is noticed. A plain
  // reference would dangle here.
  sky::Ref<sky::SceneObject> player = &named("Player");
  player->transform().setPosition({20, 0, 0});
  host->step(3);
  EXPECT_FALSE(player) << "the scene was not reloaded";
  EXPECT_EQ(scenes->activeSceneIndex(), 1);
  EXPECT_EQ(WinLoseCondition::_Counter, 0);
  EXPECT_EQ(WinLoseCondition::_Goal, 35);
  // This is the newly loaded player, back at its stored position and not at the hazard where the
  // old one was put.
  EXPECT_TRUE(near(named("Player").transform().position(), {0, 0, -20}));
}

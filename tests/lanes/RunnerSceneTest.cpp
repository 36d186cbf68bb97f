// The runner showcase scene: it loads, lays its road strip, halts at a wall and goes on when steered past it.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "lanes/LaneTypes.h"
#include "lanes/SideMover.h"
#include "platform/host/Host.h"
#include "platform/render/MeshView.h"
#include "platform/scene/SceneManager.h"
#include "platform/setup/PlatformServices.h"
#include "platform/ui/Text.h"
#include "spline/SplineTypes.h"
#include "spline/TraverseSpline.h"
#include "spline/WinLoseCondition.h"

using namespace skytoss;
using sky::Vector3;

namespace {

// Loads the runner scene into a fresh headless host and plays it by stepping frames and scripting
// the pointer. The fixture registers the component types, installs the services and the scene
// manager, and only then loads the scene text, because loading needs all of them in place. The
// test then lets the runner go until a wall halts it, steers it aside with a drag and checks that
// it moves on. Objects are reached by name, so the names in the scene file are part of what is
// tested.
struct RunnerScene : ::testing::Test {
  std::unique_ptr<sky::HeadlessHost> host;
  void SetUp() override {
    static std::once_flag once;
    // The registration calls take no host, so once per process is enough, while the host is built
    // anew for each test.
    std::call_once(once, [] {
      sky::registerPlatformTypes();
      registerSplineTypes();
      registerLaneTypes();
    });
    host = std::make_unique<sky::HeadlessHost>();
    sky::installPlatformServices(*host);
    auto& scenes = host->runtime().install<sky::SceneManager>(SKYTOSS_SOURCE_CONTENT);
    std::ifstream in(std::string(SKYTOSS_SOURCE_CONTENT) + "/scenes/runner.json");
    std::stringstream text;
    text << in.rdbuf();
    scenes.loadSceneFromText(text.str(), "scenes/runner.json");
  }
  sky::SceneObject& named(const char* n) {
    // A missing name throws with that name instead of returning null, so the callers can use the
    // reference at once.
    auto* o = host->runtime().findByName(n);
    if (!o) throw sky::MissingKeyError(n);
    return *o;
  }
};

}  // namespace

TEST_F(RunnerScene, PlaysAlongTheRoad) {
  host->step();
  auto& road = named("Road").expectComponent<MeshDataHolder>();
  auto& strip = named("Road").expectComponent<sky::MeshView>();
  ASSERT_TRUE(strip.builtMesh);
  EXPECT_EQ(strip.meshData(), strip.builtMesh);  // drawn in place of the authored mesh
  EXPECT_EQ(strip.builtMesh->positions.size(), 2 * road.SplinePoints().size());
  EXPECT_EQ(named("Counter").expectComponent<sky::Text>().text, "0/35");
  EXPECT_EQ(WinLoseCondition::_Goal, 35);
  auto& runner = named("Runner").expectComponent<TraverseSpline>();
  auto& lane = named("Lane").expectComponent<SideMover>();
  EXPECT_FLOAT_EQ(lane.roadWidth, 8);

  // Straight ahead, the first wall (covering the left half and the centre) halts the runner.
  host->runFor(20);
  Vector3 halted = runner.transform().position();
  host->runFor(1);
  EXPECT_EQ(runner.transform().position(), halted);
  EXPECT_FALSE(runner.atTheLastSplinePoint);
  EXPECT_GT(WinLoseCondition::_Counter, 0);

  // A drag to the right takes the character past it.
  auto& script = host->script();
  script.press({270, 400});
  host->step();
  for (int i = 1; i <= 30; ++i) {
    script.moveTo({270.0f + 4.0f * static_cast<float>(i), 400});
    host->step();
  }
  script.release();
  host->step();
  EXPECT_GT(lane.transform().localPosition().x, 0.5f);
  host->runFor(2);
  EXPECT_GT(Vector3::distance(runner.transform().position(), halted), 5.0f);
}

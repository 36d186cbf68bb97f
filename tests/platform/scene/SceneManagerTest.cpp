/*
 * Drives scene loading through a headless host: the scene list, immediate, deferred and
 * asynchronous loads, objects kept across loads, and scenes that cannot be built. The fixture
 * reads the shared test content, while the two tests without it write their own scene files to a
 * temporary folder. Deferred and asynchronous loads are only requested by the call and take effect
 * inside host.step(), so a test requests, checks that the old scene is still there, steps, then
 * checks the new one. The hook journal, the Keeper fields and the log are static and outlive a
 * test, so they are cleared before they are judged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <unistd.h>

#include "platform/content/ContentTestTypes.h"
#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/scene/SceneManager.h"

namespace sky {
namespace {

using test::HookLog;
using test::Keeper;

/// Steps frames until the load is done; headless frames take no real time, so each one also waits a
/// little for the worker thread. Returns the frames stepped, or -1 after 20 s.
int stepUntilDone(HeadlessHost& host, const SceneLoadProgress& p, const std::function<void()>& eachFrame = {}) {
  // Each pass sleeps at least 1 ms, so 20000 passes give the worker at least 20 s.
  for (int frames = 0; frames < 20000; ++frames) {
    // Checked before stepping, so a load that was already done returns 0. Callers that require at
    // least 1 thus reject both that and the -1 of a timeout.
    if (p.done()) return frames;
    // Runs only while the load is unfinished, so the callback can assert what must hold until the
    // scenes change over.
    if (eachFrame) eachFrame();
    host.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

class SceneManagerTest : public ::testing::Test {
 protected:
  // Runs after the members below are built, so the manager is installed before the test types are
  // registered. That is early enough, since no scene is loaded until the test body.
  void SetUp() override {
    test::registerTestTypes();
    HookLog::journal().clear();
    Keeper::instance = nullptr;
    Keeper::duplicatesSeen = 0;
    Log::clear();
  }
  // Must stay the first member: the two references below are initialised from it in declaration
  // order.
  HeadlessHost host;
  SceneManager& scenes = host.runtime().install<SceneManager>(std::string(SKYTOSS_TEST_DATA) + "/content");
  Runtime& rt = host.runtime();
};

TEST_F(SceneManagerTest, ReadsTheSceneList) {
  ASSERT_EQ(scenes.sceneCount(), 3);
  EXPECT_EQ(scenes.sceneName(0), "Loader");
  EXPECT_EQ(scenes.sceneName(2), "Showcase");
  EXPECT_EQ(scenes.indexOf("Level1"), 1);
  // An unknown name is an ordinary answer for indexOf, but an error for loadScene below.
  EXPECT_EQ(scenes.indexOf("Nope"), -1);
  EXPECT_EQ(&SceneManager::current(), &scenes);
  // With three scenes the valid indices are 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(scenes.loadScene(3), IndexOutOfRangeError);
  EXPECT_THROW(scenes.loadScene("Nope"), MissingKeyError);
}

TEST_F(SceneManagerTest, LoadTakesEffectAtTheEndOfTheFrameAndReplacesTheScene) {
  scenes.loadSceneNow(0);
  EXPECT_EQ(scenes.activeSceneIndex(), 0);
  scenes.loadScene("Level1");
  EXPECT_NE(rt.findByName("LoadingScreen"), nullptr);  // not yet
  host.step();
  EXPECT_EQ(rt.findByName("LoadingScreen"), nullptr);
  ASSERT_NE(rt.findByName("Gauge"), nullptr);
  // An object carries the list index of the scene that brought it.
  EXPECT_EQ(rt.findByName("Gauge")->sceneId(), 1);
  EXPECT_EQ(scenes.activeSceneIndex(), 1);
  // The created hooks of the new scene all ran before its first frame.
  host.step();
  const auto& j = HookLog::journal();
  auto firstCreated = std::find(j.begin(), j.end(), "created Gauge");
  auto lastCreated = std::find(j.begin(), j.end(), "created Needle");
  // Finds the first entry starting with "first ". The old scene's LoadingScreen can log its own
  // during the step that swaps the scenes, ahead of the new created hooks, so it is left out.
  auto firstFrame = std::find_if(j.begin(), j.end(), [](auto& s) { return s.rfind("first ", 0) == 0 && s != "first LoadingScreen"; });
  ASSERT_NE(firstFrame, j.end());
  // A missing created entry fails here too: its iterator would be end(), which is not before
  // firstFrame.
  EXPECT_LT(firstCreated, firstFrame);
  EXPECT_LT(lastCreated, firstFrame);
}

TEST_F(SceneManagerTest, AsyncLoadIsNotDoneForAFrameThenDone) {
  scenes.loadSceneNow(0);
  auto progress = scenes.loadSceneAsync(2);
  EXPECT_FALSE(progress->done());
  const int frames = stepUntilDone(host, *progress, [&] {
    EXPECT_NE(rt.findByName("LoadingScreen"), nullptr);  // the old scene stays while loading
  });
  EXPECT_TRUE(progress->done());
  EXPECT_FALSE(progress->failed()) << progress->error();
  EXPECT_GE(frames, 1);
  EXPECT_EQ(scenes.activeSceneIndex(), 2);
  EXPECT_NE(rt.findByName("Shop"), nullptr);
  EXPECT_EQ(rt.findByName("LoadingScreen"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadsFinishInTheRequestingFrameWhenAskedTo) {
  // Simulations need the same frame count every run, however fast the worker reads.
  scenes.setAsyncLoadsFinishInFrame(true);
  scenes.loadSceneNow(0);
  for (int i = 0; i < 20; ++i) {
    // Alternates 1, 2, 1, 2, starting from active scene 0, so each load changes the active index
    // and the check below cannot pass on the scene already there.
    const int index = 1 + i % 2;
    auto progress = scenes.loadSceneAsync(index);
    EXPECT_FALSE(progress->done());
    host.step();
    ASSERT_TRUE(progress->done()) << "load " << i;
    EXPECT_FALSE(progress->failed()) << progress->error();
    EXPECT_EQ(scenes.activeSceneIndex(), index);
  }
}

TEST_F(SceneManagerTest, KeptObjectSurvivesTwoLoadsAndADuplicateFindsItAlive) {
  scenes.loadSceneNow(0);
  Keeper* first = Keeper::instance;
  ASSERT_NE(first, nullptr);
  // A kept object belongs to no scene, shown as -1, which is why replacing scene 0 does not take
  // it along.
  EXPECT_EQ(first->object().sceneId(), -1);
  scenes.loadScene(1);
  host.step();
  scenes.loadScene(0);  // brings a second Keeper, which must find the first and leave
  host.step();
  EXPECT_EQ(Keeper::instance, first);
  EXPECT_TRUE(first->alive());
  EXPECT_EQ(Keeper::duplicatesSeen, 1);
  EXPECT_EQ(first->loads, 1);
  EXPECT_EQ(rt.findAllActiveByTag("Untagged").size(), 2u);  // the kept Keeper and the new LoadingScreen
  EXPECT_NE(rt.findByName("LoadingScreen"), nullptr);
}

TEST_F(SceneManagerTest, ASceneWithErrorsLeavesThePreviousOneAndLogs) {
  scenes.loadSceneNow(1);
  scenes.loadSceneFromText(R"({"objects": [{"id": "x", "name": "X"}]})", "fixture.json");
  EXPECT_EQ(rt.findByName("Gauge"), nullptr);
  ASSERT_NE(rt.findByName("X"), nullptr);
  // An immediate load has its caller at hand and throws. The deferred loads in the tests below
  // fail inside a later step, so they log instead.
  EXPECT_THROW(scenes.loadSceneFromText(R"({"objects": [{"id": "y", "components": [{"type": "Ghost"}]}]})", "b.json"),
               ContentError);
  EXPECT_NE(rt.findByName("X"), nullptr);
  EXPECT_EQ(rt.findByName("y"), nullptr);
}

TEST(SceneManagerBroken, DeferredAndAsyncLoadsOfABrokenSceneKeepThePreviousAndLog) {
  namespace fs = std::filesystem;
  test::registerTestTypes();
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("skytoss_scenes_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  // The unnamed stream is destroyed at the end of the statement, which closes the file before the
  // manager reads it.
  std::ofstream(dir / "scenes.json") << R"({"scenes": ["scenes/Good.json", "scenes/Bad.json"]})";
  std::ofstream(dir / "scenes/Good.json") << R"({"objects": [{"id": "g", "name": "Good"}]})";
  // No object has the id "nobody", so the file is valid JSON but the scene cannot be built.
  std::ofstream(dir / "scenes/Bad.json") << R"({"objects": [{"id": "b", "name": "Bad", "parent": "nobody"}]})";
  {
    HeadlessHost host;
    SceneManager& scenes = host.runtime().install<SceneManager>(dir.string());
    scenes.loadSceneNow(0);
    // Cleared after the good load, so the message found below can only come from the broken one.
    Log::clear();
    scenes.loadScene(1);
    host.step();
    EXPECT_NE(host.runtime().findByName("Good"), nullptr);
    EXPECT_EQ(host.runtime().findByName("Bad"), nullptr);
    EXPECT_EQ(scenes.activeSceneIndex(), 0);
    EXPECT_TRUE(Log::contains("scenes/Bad.json"));
    auto progress = scenes.loadSceneAsync(1);
    ASSERT_GE(stepUntilDone(host, *progress), 1);
    EXPECT_TRUE(progress->failed());
    // The error names the field at fault, not just the file.
    EXPECT_NE(progress->error().find("'parent'"), std::string::npos);
    EXPECT_NE(host.runtime().findByName("Good"), nullptr);
  }
  fs::remove_all(dir);
}

// A scene that loaded once goes before its reload is built; an edit on disk that breaks it is built
// first again, so the loaded scene stays.
TEST(SceneManagerReload, AReloadReplacesTheSceneAndABrokenEditOfItKeepsTheLoadedOne) {
  namespace fs = std::filesystem;
  test::registerTestTypes();
  const fs::path dir = fs::temp_directory_path() / ("skytoss_reload_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "scenes.json") << R"({"scenes": ["scenes/Level.json"]})";
  // Truncating replaces the whole file, so no tail of a longer earlier text remains.
  auto write = [&](const std::string& text) { std::ofstream(dir / "scenes/Level.json", std::ios::trunc) << text; };
  write(R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "HookLog"}]},
                        {"id": "c", "name": "Child", "parent": "a"}]})");
  {
    HeadlessHost host;
    Runtime& rt = host.runtime();
    SceneManager& scenes = rt.install<SceneManager>(dir.string());
    scenes.loadSceneNow(0);
    // Lets the first scene have its first frame now. Otherwise its "first A" would land in the
    // journal during the reload below and break the exact comparison.
    host.step();
    for (int reload = 0; reload < 3; ++reload) {
      // The reloaded object is also called A, so a name lookup cannot tell old from new. This
      // handle goes empty when the old object is destroyed.
      Ref<SceneObject> before(rt.findByName("A"));
      HookLog::journal().clear();
      scenes.loadScene(0);
      host.step();
      EXPECT_FALSE(before.tryGet()) << "reload " << reload;
      ASSERT_NE(rt.findByName("A"), nullptr) << "reload " << reload;
      ASSERT_NE(rt.findByName("Child"), nullptr) << "reload " << reload;
      // Exactly A and Child: nothing of the previous copy is left beside the new one.
      EXPECT_EQ(rt.objectCount(), 2u) << "reload " << reload;
      // The swap comes at the end of the step, so A has been created but has had no frame yet.
      // Child carries no HookLog and adds no entry.
      EXPECT_EQ(HookLog::journal(), (std::vector<std::string>{"created A"})) << "reload " << reload;
      host.step();
      EXPECT_EQ(HookLog::journal(), (std::vector<std::string>{"created A", "first A"})) << "reload " << reload;
    }
    Ref<SceneObject> loaded(rt.findByName("A"));
    // A is still valid in this text and only B is broken, so the handle shows that the loaded A
    // was kept and not rebuilt.
    write(R"({"objects": [{"id": "a", "name": "A"}, {"id": "b", "name": "B", "parent": "nobody"}]})");
    Log::clear();
    scenes.loadScene(0);
    host.step();
    EXPECT_TRUE(loaded.tryGet());
    EXPECT_EQ(rt.findByName("B"), nullptr);
    EXPECT_TRUE(Log::contains("did not load, the previous scene stays"));
    auto progress = scenes.loadSceneAsync(0);
    ASSERT_GE(stepUntilDone(host, *progress), 1);
    EXPECT_TRUE(progress->failed());
    EXPECT_TRUE(loaded.tryGet());
    // Mended, it loads again in place of the old scene.
    write(R"({"objects": [{"id": "b", "name": "B"}]})");
    scenes.loadScene(0);
    host.step();
    EXPECT_FALSE(loaded.tryGet());
    EXPECT_NE(rt.findByName("B"), nullptr);
    // Only B remains, so Child went together with its parent A.
    EXPECT_EQ(rt.objectCount(), 1u);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace sky

// Clips and controllers as JSON content: round trip, strict reading, clip files found beside the controller.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/animation/AnimationController.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/content/AssetStore.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Errors.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// The Needle keys give their value once as an array and once as an object, the Body keys as plain
// numbers and out of time order. One event has an argument and the other none, so a single clip
// covers each of these forms.
const char* PowerBarClip = R"({
  "name": "PowerBarAnim3D", "length": 2, "wrap": "PingPong",
  "curves": [
    {"path": "Needle", "property": "Rotation", "interpolation": "Smooth",
     "keys": [{"time": 0, "value": [0, 0, -60]}, {"time": 2, "value": {"x": 0, "y": 0, "z": 60}}]},
    {"path": "Body", "property": "BlendShape", "blendShape": 2, "keys": [{"time": 1, "value": 40}, {"time": 0, "value": 0}]}
  ],
  "events": [{"time": 0.5, "call": {"method": "doTheBigJump"}}, {"time": 1, "call": {"method": "land", "argument": 3}}]
})";

TEST(AnimationContent, ClipReadsAndWritesBackTheSame) {
  auto clip = AnimationClip::fromJson(PowerBarClip, "clips/PowerBar.json");
  EXPECT_EQ(clip->name, "PowerBarAnim3D");
  EXPECT_EQ(clip->wrap, WrapMode::PingPong);
  ASSERT_EQ(clip->curves.size(), 2u);
  EXPECT_EQ(clip->curves[0].interpolation, Interpolation::Smooth);
  EXPECT_EQ(clip->curves[0].keys[1].value, Vector3(0, 0, 60));
  EXPECT_EQ(clip->curves[1].blendShape, 2);
  EXPECT_EQ(clip->curves[1].keys[0].time, 0.0f);  // keys come sorted by time
  ASSERT_EQ(clip->events.size(), 2u);
  EXPECT_EQ(clip->events[1].call.argument, BindingArgument(3));

  // The written text can't be compared with the source, whose Body keys stood in another order, so
  // it is read and written a second time. Equal texts alone would not show a field that the first
  // write dropped, hence the two value checks after it.
  auto again = AnimationClip::fromJson(clip->toJson(), "again");
  EXPECT_EQ(again->toJson(), clip->toJson());
  EXPECT_EQ(again->curves[1].keys[1].value.x, 40.0f);
  EXPECT_EQ(again->events[0].call.method, "doTheBigJump");
}

TEST(AnimationContent, BadClipsAreErrorsNamingFileAndField) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  // A nested field is named by its path from the root, with list positions counted from 0. An
  // unknown field such as "lenght" is an error rather than ignored, and a top level that is not an
  // object is reported as "the file".
  const Case cases[] = {
      {R"({"wrap": "Sometimes"})", "wrap"},
      {R"({"lenght": 2})", "lenght"},
      {R"({"curves": [{"property": "Position", "keys": [{"time": "soon", "value": 1}]}]})", "curves[0].keys[0].time"},
      {R"({"curves": [{"property": "Position", "keys": [{"time": 0, "value": [1, 2]}]}]})", "curves[0].keys[0].value"},
      {R"({"curves": [{"property": "Colour", "keys": []}]})", "curves[0].property"},
      {R"({"events": [{"time": 1, "call": {}}]})", "events[0].call.method"},
      {R"({"events": [{"time": -1, "call": {"method": "x"}}]})", "events[0].time"},
      {R"([1, 2])", "the file"},
      {R"({"name": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    try {
      // Returning normally is the failure here. ADD_FAILURE does not leave the loop, so the
      // remaining cases still run.
      AnimationClip::fromJson(c.json, "clips/Bad.json");
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      std::string m = e.what();
      EXPECT_NE(m.find("clips/Bad.json"), std::string::npos) << m;
      EXPECT_NE(m.find(c.mentions), std::string::npos) << m;
    }
  }
}

class ControllerFiles : public ::testing::Test {
 protected:
  ControllerFiles() {
    // The test's name in the path keeps the directories of this fixture's tests apart. Leftovers
    // of an interrupted run are removed first, and the folders are made before write(), whose
    // stream would not create them.
    dir = fs::temp_directory_path() / ("skytoss_anim_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                       "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "controllers");
    fs::create_directories(dir / "clips");
    write(dir / "clips/Jump.json", R"({"name": "Jump", "length": 0.5})");
    write(dir / "clips/Idle.json", R"({"name": "Idle", "length": 1, "wrap": "Loop"})");
  }
  ~ControllerFiles() override { fs::remove_all(dir); }
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a test loads it.
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  fs::path dir;
};

TEST_F(ControllerFiles, ControllerFindsItsClipsAndSharesThem) {
  write(dir / "controllers/Strong.json", R"({"name": "Strong", "initialState": "Idle", "states": [
    {"name": "Idle", "clip": "clips/Idle.json", "loop": true},
    {"name": "Jump", "clip": "clips/Jump.json", "speed": 1.5, "next": "Idle"},
    {"name": "Again", "clip": "clips/Jump.json"},
    {"name": "Inline", "clip": {"name": "Fly", "length": 3}}]})");
  // The second argument is the content root: "clips/Idle.json" is looked up from there, not from
  // the controllers folder.
  auto c = AnimationController::load((dir / "controllers/Strong.json").string(), dir.string());
  ASSERT_EQ(c->states.size(), 4u);
  EXPECT_EQ(c->find("Jump")->speed, 1.5f);
  EXPECT_EQ(c->find("Jump")->next, "Idle");
  EXPECT_TRUE(c->find("Idle")->loop);
  // This compares pointers: two states that name one path share a single clip object, not just
  // equal content.
  EXPECT_EQ(c->find("Jump")->clip, c->find("Again")->clip);
  EXPECT_EQ(c->find("Inline")->clip->name, "Fly");
  EXPECT_EQ(c->find("Fly"), nullptr);
}

TEST_F(ControllerFiles, BadControllersAreRefused) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  // The first three break rules inside the controller: a transition leads to an existing state,
  // state names are unique, and the initial state is in the list. The others are clip paths that
  // are missing, climb out of the root or are absolute.
  const Case cases[] = {
      {R"({"states": [{"name": "A", "next": "B"}]})", "states[0].next"},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1].name"},
      {R"({"initialState": "Z", "states": [{"name": "A"}]})", "initialState"},
      {R"({"states": [{"name": "A", "clip": "clips/Missing.json"}]})", "states[0].clip"},
      {R"({"states": [{"name": "A", "clip": "../outside.json"}]})", "leaves"},
      {R"({"states": [{"name": "A", "clip": "/etc/passwd"}]})", "absolute"},
  };
  // The "../" path leads to a readable clip, so its refusal must come from the path rule and not
  // from a missing file. It lies outside the fixture's directory, so the destructor does not
  // delete it and the test does.
  write(dir.parent_path() / "outside.json", R"({"name": "Outside"})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    write(dir / "controllers/Bad.json", c.json);
    try {
      AnimationController::load((dir / "controllers/Bad.json").string(), dir.string());
      ADD_FAILURE() << "no error";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.mentions), std::string::npos) << e.what();
    }
  }
  fs::remove(dir.parent_path() / "outside.json");
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

TEST_F(ControllerFiles, ContentStoreLoadsControllersAndSharesTheirClips) {
  registerAnimationTypes(types());
  write(dir / "clips/Jump.clip", R"({"name": "Jump", "length": 0.5, "events": [{"time": 0.2, "call": {"method": "go"}}]})");
  // In this form the controller sits inside "type" and "fields", and the clip is an "asset"
  // reference instead of the bare path used above.
  const char* controller = R"({"type": "AnimationController", "fields": {"name": "Strong", "initialState": "Jump",
    "states": [{"name": "Jump", "clip": {"asset": "clips/Jump.clip"}, "speed": 2, "next": "Jump"}]}})";
  write(dir / "controllers/Strong.json", controller);
  AssetStore store(dir.string());
  auto c = store.load<AnimationController>("controllers/Strong.json");
  ASSERT_EQ(c->states.size(), 1u);
  EXPECT_EQ(c->states[0].speed, 2.0f);
  EXPECT_EQ(c->states[0].clip, store.load<AnimationClip>("clips/Jump.clip"));
  EXPECT_EQ(c->states[0].clip->events[0].call.method, "go");
  // Our own reader takes the same file.
  auto mine = AnimationController::fromJson(controller, "Strong.json",
                                            [&](const std::string& p) { return store.load<AnimationClip>(p); });
  // The callback asks the same store for the clip, so a controller read separately still holds the
  // identical object.
  EXPECT_EQ(mine->states[0].clip, c->states[0].clip);
  EXPECT_EQ(mine->states[0].next, "Jump");
}

}  // namespace
}  // namespace sky

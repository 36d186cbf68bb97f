/*
 * Checks the stored player record and the loading of level scenes that it steers. LevelingSystem
 * seeds the record and advances its counters, while LevelLoader takes the scene index from SCENEX,
 * loads that scene and corrects the index when it is out of range or the scene is broken. Most
 * loading tests write the store first, then load scene 0, which holds the loader, and step until
 * the loading screen is hidden. Both classes are reached through a static instance, and advancing
 * needs a live loader because the wrap reads totalLevels from it.
 */
#include <map>
#include <string>
#include <vector>

#include "ProgressionFixture.h"
#include "platform/input/Input.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Text.h"
#include "progression/LevelLoader.h"
#include "progression/LevelingSystem.h"

namespace sky::testing {

using namespace skytoss;
namespace {

class LevelsTest : public ProgressionTest {
 protected:
  // The default of -99 is a value no test expects, so a missing key fails the comparison instead
  // of passing as 0.
  int stored(const char* key) { return store().getInt(key, -99); }
  std::vector<std::string> levelStarts() {
    std::vector<std::string> out;
    for (const auto& e : Analytics::current().sent())
      if (e.event == "level_started") out.push_back(e.label);
    return out;
  }
  // Counts the loaders alive in the runtime, not just the one that instance points to, so a
  // leftover duplicate would be seen.
  int liveLoaders() {
    int n = 0;
    for (Component* c : rt().liveComponents()) n += dynamic_cast<LevelLoader*>(c) != nullptr;
    return n;
  }
  LevelLoader& makeLoader(int totalLevels) {
    // The loader is given only its bound; its loading sequence is stopped at once.
    LevelLoader& l = make<LevelLoader>("Loader", [&](LevelLoader& l) { l.totalLevels = totalLevels; });
    // Left running, the sequence would go on to load a scene once its 0.1 s wait was over.
    l.stopAllSequences();
    return l;
  }
  // A hidden loading screen is taken as the sign that a level is playing. It reads through
  // instance, so a loader must exist, and it stays false when no level could be loaded.
  bool levelShown() { return !LevelLoader::instance->loadingScreen->activeSelf(); }
};

// ---- the persisted player record ----

TEST_F(LevelsTest, FirstCreationSeedsTheRecordAndNothingElse) {
  make<LevelingSystem>("Levels");
  // The order is the one keys() returns, with lower-case "start" after the capitals. Comparing the
  // whole list also catches any extra key.
  const std::vector<std::pair<std::string, int>> seeded = {
      {"BEST", 0}, {"COLOR", 0}, {"CURRENTLEVEL", 1}, {"DIAMONDS", 0}, {"NEXTLEVEL", 2},
      {"SCENEX", 1}, {"SOUND", 1}, {"VIBRATION", 1}, {"start", 1}};
  std::vector<std::string> keys;
  for (const auto& [k, v] : seeded) {
    EXPECT_EQ(stored(k.c_str()), v) << k;
    keys.push_back(k);
  }
  EXPECT_EQ(store().keys(), keys);
  EXPECT_TRUE(LevelingSystem::instance);
}

TEST_F(LevelsTest, LaterCreationsKeepTheRecordAndAMissingStartReseedsIt) {
  make<LevelingSystem>("Levels");
  store().setInt("CURRENTLEVEL", 7);
  store().setInt("SOUND", 0);
  // The new host stands for a restart of the game; the store keeps its values across it.
  openHost();
  make<LevelingSystem>("Levels");
  EXPECT_EQ(stored("CURRENTLEVEL"), 7);
  EXPECT_EQ(stored("SOUND"), 0);

  // The "start" key alone decides whether the record is seeded. Seeding resets the nine keys of
  // the first test, so CURRENTLEVEL falls from 7 to 1, while coins and upgrade levels are outside
  // that set and survive.
  store().remove("start");
  store().setInt("TOTAL_COINS", 500);
  store().setInt("UPGRADE_LEVEL_Strength", 4);
  openHost();
  make<LevelingSystem>("Levels");
  EXPECT_EQ(stored("CURRENTLEVEL"), 1);
  EXPECT_EQ(stored("SOUND"), 1);
  EXPECT_EQ(stored("start"), 1);
  EXPECT_EQ(stored("TOTAL_COINS"), 500);
  EXPECT_EQ(stored("UPGRADE_LEVEL_Strength"), 4);
}

// ---- counters ----

TEST_F(LevelsTest, CountersRiseAndTheSceneIndexWrapsAtTotalLevels) {
  makeLoader(5);
  LevelingSystem& levels = make<LevelingSystem>("Levels");
  // With totalLevels 5 the index climbs 2, 3, 4, and where it would reach 5 it returns to 1. Scene
  // 0 is the loader's own, so the rotation never includes it. The level number does not wrap and
  // goes on to 5, 6 and beyond.
  const int expectedScene[] = {2, 3, 4, 1, 2, 3, 4, 1};
  for (int i = 0; i < 8; ++i) {
    levels.UpdatePlayerPRefs();
    EXPECT_EQ(stored("CURRENTLEVEL"), i + 2);
    EXPECT_EQ(stored("NEXTLEVEL"), i + 3);
    EXPECT_EQ(stored("SCENEX"), expectedScene[i]) << i;
    if (i == 3) {
      EXPECT_EQ(stored("CURRENTLEVEL"), 5);
    }
  }
  // From 1 the index rises to 2, which reaches or passes each of these bounds, so it returns to 1.
  // A total of 0 has to work too, which a plain remainder by totalLevels could not do.
  for (int total : {2, 1, 0}) {
    LevelLoader::instance->totalLevels = total;
    levels.UpdatePlayerPRefs();
    EXPECT_EQ(stored("SCENEX"), 1) << total;
  }
}

TEST_F(LevelsTest, AdvancingWithoutALoaderStoresTheCountersThenRaises) {
  LevelingSystem& levels = make<LevelingSystem>("Levels");
  store().setInt("SCENEX", 4);
  // No loader was made, so reading its bound raises, but by then the counters and the raised index
  // are already stored: SCENEX goes from 4 to 5 and stays there.
  EXPECT_THROW(levels.UpdatePlayerPRefs(), MissingObjectError);
  EXPECT_EQ(stored("CURRENTLEVEL"), 2);
  EXPECT_EQ(stored("NEXTLEVEL"), 3);
  EXPECT_EQ(stored("SCENEX"), 5) << "the wrap did not run";
}

// ---- loading ----

TEST_F(LevelsTest, FreshInstallLoadsSceneOneShowsOneAndTwoAndReportsLevel1) {
  useContent(gameContent());
  scenes().loadSceneNow(0);
  // Just short of the loader's wait, so scene 0 must still be active.
  host->runFor(0.09f);
  EXPECT_EQ(scenes().activeSceneIndex(), 0) << "the loader waits 0.1 s first";
  ASSERT_TRUE(runUntilLoaded([&] { return levelShown(); }));
  EXPECT_EQ(scenes().activeSceneIndex(), 1);
  EXPECT_NE(alive("Level 1"), nullptr);
  EXPECT_NE(alive("Common"), nullptr) << "the loader's object survived the load";
  EXPECT_EQ(levelStarts(), std::vector<std::string>{"Level1"});
  EXPECT_EQ(LevelingSystem::instance->CurrentLevelText->text, "1");
  EXPECT_EQ(LevelingSystem::instance->nextLevelText->text, "2");
  EXPECT_TRUE(Log::errors().empty());
}

TEST_F(LevelsTest, StoredSceneIndexAndLevelNameTheLoadAndTheReport) {
  useContent(gameContent());
  // Without this key LevelingSystem would treat the store as a first run and overwrite the two
  // values below with 1.
  store().setInt("start", 1);
  store().setInt("SCENEX", 3);
  store().setInt("CURRENTLEVEL", 7);
  scenes().loadSceneNow(0);
  ASSERT_TRUE(runUntilLoaded([&] { return levelShown(); }));
  // Scene and report come from different keys: SCENEX picks the scene, CURRENTLEVEL names the
  // level. They agree with the rotation, as the seventh level of 1, 2, 3, 4, 1, 2, 3 is scene 3.
  EXPECT_EQ(scenes().activeSceneIndex(), 3);
  EXPECT_EQ(levelStarts(), std::vector<std::string>{"Level7"});
}

TEST_F(LevelsTest, DebugSwitchLoadsLevelIndexWhateverTheStoreHolds) {
  // The arguments set totalLevels to 5, turn the debug switch on and ask for scene 4.
  useContent(gameContent(5, true, 4));
  scenes().loadSceneNow(0);
  ASSERT_TRUE(runUntilLoaded([&] { return levelShown(); }));
  EXPECT_EQ(scenes().activeSceneIndex(), 4);
  LevelingSystem::instance->UpdatePlayerPRefs();
  // The debug load leaves the record alone: it still held the seeded 1, which advances to 2. Had 4
  // been stored, advancing would have wrapped to 1.
  EXPECT_EQ(stored("SCENEX"), 2);
}

TEST_F(LevelsTest, ReloadingTheLoaderSceneWhileTheFirstLoaderLivesLoadsNothing) {
  useContent(gameContent());
  scenes().loadSceneNow(0);
  ASSERT_TRUE(runUntilLoaded([&] { return levelShown(); }));
  LevelLoader* first = LevelLoader::instance.tryGet();
  scenes().loadScene(0);
  // loadScene, unlike loadSceneNow above, is followed by a frame before its result is checked. In
  // that frame the scene's second loader must also have gone, leaving the first as instance.
  host->step();
  EXPECT_EQ(scenes().activeSceneIndex(), 0);
  EXPECT_EQ(liveLoaders(), 1);
  EXPECT_EQ(LevelLoader::instance.tryGet(), first);
  // Ten times the loader's wait, so a load that was merely pending would have happened by now.
  host->runFor(1.0f);
  EXPECT_EQ(scenes().activeSceneIndex(), 0) << "nothing loaded the next level";
  EXPECT_EQ(levelStarts().size(), 1u);
}

TEST_F(LevelsTest, KeyNAdvancesTheCountersAndReloadsSceneZeroInTheSameFrame) {
  useContent(gameContent());
  scenes().loadSceneNow(0);
  ASSERT_TRUE(runUntilLoaded([&] { return levelShown(); }));
  host->script().keyDown(Key::N);
  host->step();
  EXPECT_EQ(stored("CURRENTLEVEL"), 2);
  EXPECT_EQ(stored("NEXTLEVEL"), 3);
  EXPECT_EQ(stored("SCENEX"), 2);
  EXPECT_EQ(scenes().activeSceneIndex(), 0);
}

// The shipped loader's loading screen has a line of text the loader writes to when a level fails.
std::map<std::string, std::string> contentWithLoadingLine() {
  auto files = gameContent();
  std::string& loader = files["scenes/Loader.json"];
  const std::string field = R"("loadingScreen": {"ref": "loading"},)";
  // The edit relies on the exact text of the fixture's JSON. If that text changes, find returns
  // npos and replace throws, so the helper cannot silently return unpatched content.
  loader.replace(loader.find(field), field.size(), field + R"( "loadingText": {"ref": "line", "component": "Text"},)");
  const std::string last = R"({"id": "hud", "name": "Hud", "parent": "common"})";
  loader.replace(loader.find(last), last.size(),
                 last + R"(, {"id": "line", "name": "LoadingLine", "parent": "loading", "components": [
                   {"type": "Text", "fields": {"text": "Loading..."}}]})");
  return files;
}

TEST_F(LevelsTest, AStoredSceneIndexOutsideTheLevelScenesIsBroughtInsideAndLogged) {
  // With totalLevels 4 the list's last scene is outside the rotation, as the shipped showcases are.
  struct Case {
    int stored, loaded, totalLevels;
  };
  // The highest allowed scene is totalLevels - 1 and the lowest is 1, so 9 becomes 4 and -3
  // becomes 1. In {4, 3, 4} scene 4 does exist in the list, but it is outside the rotation and is
  // brought down to 3.
  for (const Case c : {Case{9, 4, 5}, Case{5, 4, 5}, Case{0, 1, 5}, Case{-3, 1, 5}, Case{4, 3, 4}, Case{7, 3, 4}}) {
    SCOPED_TRACE("SCENEX " + std::to_string(c.stored) + ", totalLevels " + std::to_string(c.totalLevels));
    useContent(gameContent(c.totalLevels));
    // Cleared for each case, so a warning left by an earlier one cannot satisfy the search below.
    Log::clear();
    store().setInt("start", 1);
    store().setInt("SCENEX", c.stored);
    scenes().loadSceneNow(0);
    ASSERT_TRUE(runUntilLoaded([&] { return levelShown(); }));
    EXPECT_EQ(scenes().activeSceneIndex(), c.loaded);
    EXPECT_EQ(stored("SCENEX"), c.loaded) << "the record is mended, so the counters go on from a level";
    EXPECT_EQ(levelStarts().size(), 1u);
    bool logged = false;
    for (const LogLine& line : Log::lines())
      logged = logged || (line.level == LogLevel::Warning && line.text.find(std::to_string(c.stored)) != std::string::npos);
    EXPECT_TRUE(logged);
    EXPECT_TRUE(Log::errors().empty());
    EXPECT_NO_THROW(LevelingSystem::instance->UpdatePlayerPRefs());
  }
}

TEST_F(LevelsTest, ALevelSceneThatFailsToLoadIsSaidOnScreenAndTheNextOneIsPlayed) {
  auto files = contentWithLoadingLine();
  // The two files fail in different ways: this one is valid JSON with an unknown component type,
  // the next cannot be parsed at all.
  files["scenes/Level2.json"] = R"({"objects": [{"id": "m", "name": "Broken", "components": [{"type": "NoSuchType"}]}]})";
  files["scenes/Level3.json"] = "{ this is not a scene";
  useContent(files);
  store().setInt("start", 1);
  store().setInt("SCENEX", 2);
  scenes().loadSceneNow(0);
  Text* line = rt().findByName("LoadingLine")->component<Text>();
  std::vector<std::string> said;
  ASSERT_TRUE(runUntilLoaded([&] {
    // Stores a text only when it differs from the last one, so said lists the messages in order,
    // with said[1] the first after "Loading...".
    if (said.empty() || said.back() != line->text) said.push_back(line->text);
    return levelShown();
  }));
  EXPECT_EQ(scenes().activeSceneIndex(), 4) << "2 and 3 do not load";
  EXPECT_EQ(stored("SCENEX"), 4);
  EXPECT_EQ(levelStarts().size(), 1u);
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said.front(), "Loading...");
  EXPECT_NE(said[1].find("could not be loaded"), std::string::npos) << said[1];
  EXPECT_EQ(Log::errors().size(), 2u) << "one line for each scene that failed";
}

TEST_F(LevelsTest, TheFallbackStaysInsideTheRotationAndWrapsToTheFirstLevel) {
  // totalLevels 4: scenes 1..3 rotate, scene 4 of the list is outside, as the shipped showcases are.
  auto files = gameContent(4);
  files["scenes/Level3.json"] = "{ broken";
  useContent(files);
  store().setInt("start", 1);
  store().setInt("SCENEX", 3);
  scenes().loadSceneNow(0);
  ASSERT_TRUE(runUntilLoaded([&] { return levelShown(); }));
  // Scene 3 is the last in the rotation, so the step after it goes to 1 and not to the intact
  // scene 4.
  EXPECT_EQ(scenes().activeSceneIndex(), 1);
  EXPECT_EQ(stored("SCENEX"), 1);
}

TEST_F(LevelsTest, WhenNoLevelSceneLoadsTheLoadingScreenSaysSoInsteadOfLoadingForever) {
  auto files = contentWithLoadingLine();
  for (int k = 1; k < 5; ++k) files["scenes/Level" + std::to_string(k) + ".json"] = "[]";
  useContent(files);
  scenes().loadSceneNow(0);
  Text* line = rt().findByName("LoadingLine")->component<Text>();
  // Waits for the message, because levelShown() never becomes true when all four scenes fail.
  ASSERT_TRUE(runUntilLoaded([&] { return line->text.find("No level could be loaded") != std::string::npos; }));
  EXPECT_FALSE(levelShown());
  EXPECT_EQ(scenes().activeSceneIndex(), 0);
  EXPECT_TRUE(levelStarts().empty());
  EXPECT_EQ(Log::errors().size(), 4u);
  // The extra second would reveal a loader that keeps going round the broken scenes, as the error
  // count would pass 4.
  host->runFor(1.0f);
  EXPECT_EQ(Log::errors().size(), 4u) << "each scene is tried once";
}

}  // namespace
}  // namespace sky::testing

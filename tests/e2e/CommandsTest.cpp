// The program's commands at their edges: a data folder in use, content that is not valid.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/Commands.h"
#include "platform/core/Log.h"
#include "platform/store/DataDirLock.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

skytoss::CommonOptions optionsFor(const TempDir& data, const std::string& content) {
  skytoss::CommonOptions c;
  c.dataDir = data.str();
  c.contentDir = content;
  c.logLevel = "off";
  return c;
}

TEST(CommandsTest, ASecondCopyOnTheSameDataFolderSaysSoInOneLineAndStops) {
  TempDir data;
  sky::DataDirLock running(data.str());
  ASSERT_TRUE(running.held());
  skytoss::AutoplayOptions one;
  one.levels = 1;
  ::testing::internal::CaptureStderr();
  const int code = skytoss::runAutoplay(optionsFor(data, SKYTOSS_SOURCE_CONTENT), one);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("another copy of the game"), std::string::npos) << err;
  EXPECT_NE(err.find("--data-dir"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(fs::exists(data.path / "settings.db"));
}

/// A content folder whose scene list is `sceneList`.
struct BadContent {
  TempDir dir;
  explicit BadContent(const std::string& sceneList) { std::ofstream(dir.path / "scenes.json") << sceneList; }
};

TEST(CommandsTest, ABadSceneListIsAContentErrorForEveryCommand) {
  for (const char* list : {R"({"scenes": 5})", R"({"scenes": [)", R"([1e999])"}) {
    SCOPED_TRACE(list);
    BadContent content(list);
    TempDir data;
    skytoss::AutoplayOptions one;
    one.levels = 1;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(skytoss::runAutoplay(optionsFor(data, content.dir.str()), one), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("content is not valid"), std::string::npos) << err;
    EXPECT_NE(err.find("scenes.json"), std::string::npos) << err;

    ::testing::internal::CaptureStderr();
    skytoss::PlayOptions play;
    play.frames = 1;
    EXPECT_EQ(skytoss::runPlay(optionsFor(data, content.dir.str()), play), 1);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("content is not valid"), std::string::npos) << err;
    EXPECT_EQ(err.find("window"), std::string::npos) << err;

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(skytoss::runCheck(optionsFor(data, content.dir.str())), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("scenes.json"), std::string::npos) << out;
  }
}

}  // namespace

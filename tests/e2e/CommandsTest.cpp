// The program's commands at their edges: a data folder in use, content that is not valid.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <vector>

#include "app/Commands.h"
#include "platform/core/Log.h"
#include "platform/store/DataDirLock.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Log level "off" matters to the callers: the tests search the captured stderr, and one counts its
// lines, so a log line mixed in could change the result.
skytoss::CommonOptions optionsFor(const TempDir& data, const std::string& content) {
  skytoss::CommonOptions c;
  c.dataDir = data.str();
  c.contentDir = content;
  c.logLevel = "off";
  return c;
}

// The test plays the first copy itself by holding the folder's lock, then calls the command in the
// same process, which has to find the lock taken and give up before it touches the folder.
TEST(CommandsTest, ASecondCopyOnTheSameDataFolderSaysSoInOneLineAndStops) {
  TempDir data;
  sky::DataDirLock running(data.str());
  // Without the lock held here the command would play a level for real, and the checks below would
  // say nothing about a second copy.
  ASSERT_TRUE(running.held());
  skytoss::AutoplayOptions one;
  one.levels = 1;
  ::testing::internal::CaptureStderr();
  const int code = skytoss::runAutoplay(optionsFor(data, SKYTOSS_SOURCE_CONTENT), one);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("another copy of the game"), std::string::npos) << err;
  EXPECT_NE(err.find("--data-dir"), std::string::npos) << err;
  // One newline in the whole capture: the message is a single line, with no usage text or second
  // error after it.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  // The absent settings.db shows that the refusal comes before the command creates its settings in
  // a folder another copy is using.
  EXPECT_FALSE(fs::exists(data.path / "settings.db"));
}

// Authoring is called in process. The editor may be left out of a build, so it is looked for in
// the program's own help and run as a separate process on the folder that is still locked.
TEST(CommandsTest, AuthoringAndTheEditorTakeTheFolderLockToo) {
  TempDir data;
  sky::DataDirLock running(data.str());
  ASSERT_TRUE(running.held());
  skytoss::AuthorOptions author;
  author.scene = "Level1";
  author.object = "Main Camera";
  author.command = "Reset";
  ::testing::internal::CaptureStderr();
  const int code = skytoss::runAuthor(optionsFor(data, SKYTOSS_SOURCE_CONTENT), author);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find("another copy of the game"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(data.path / "settings.db"));

  // The editor, when this build has it: refused before any window opens.
  const std::string help = std::string(SKYTOSS_BINARY) + " --help 2>&1";
  std::string listed;
  if (FILE* p = popen(help.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p)) listed += buf;
    pclose(p);
  }
  // A plain substring search. With no "edit" in the help, or no help read at all, the test ends
  // here and passes on the authoring half alone.
  if (listed.find("edit") == std::string::npos) return;
  const std::string edit = std::string(SKYTOSS_BINARY) + " edit --data-dir '" + data.str() + "' 2>&1";
  std::string said;
  FILE* p = popen(edit.c_str(), "r");
  ASSERT_TRUE(p);
  char buf[256];
  while (fgets(buf, sizeof buf, p)) said += buf;
  // pclose gives a wait status, not an exit code. WIFEXITED is asked first so that death by a
  // signal is not mistaken for an exit with 1.
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
  EXPECT_NE(said.find("another copy of the game"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(data.path / "settings.db"));
}

// The content is the shipped one and the only broken thing is a font in a made-up home folder, so
// the check can fail on it only by looking fonts up through HOME.
TEST(CommandsTest, CheckDecodesTheFontsTheTextsNameAsTheGameFindsThem) {
  TempDir home;
  const fs::path fonts = home.path / ".fonts/truetype/dejavu";
  fs::create_directories(fonts);
  fs::copy_file(fs::path(SKYTOSS_TEST_DATA) / "fuzz/font/table-directory-past-the-end.ttf", fonts / "DejaVuSans-Bold.ttf");
  // HOME is set in front of the command, for that one child; the test's own environment stays as
  // it was for the tests after it.
  const std::string command = "HOME='" + home.str() + "' " + SKYTOSS_BINARY + " check --content '" +
                              SKYTOSS_SOURCE_CONTENT + "' 2>&1";
  std::string said;
  FILE* p = popen(command.c_str(), "r");
  ASSERT_TRUE(p);
  char buf[512];
  while (fgets(buf, sizeof buf, p)) said += buf;
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
  EXPECT_NE(said.find("DejaVuSans-Bold.ttf' cannot be read: its table directory"), std::string::npos) << said;
}

/// A content folder whose scene list is `sceneList`.
struct BadContent {
  TempDir dir;
  // The stream is a temporary, closed at the end of the statement, so the list is on disk before a
  // command reads it.
  explicit BadContent(const std::string& sceneList) { std::ofstream(dir.path / "scenes.json") << sceneList; }
};

TEST(CommandsTest, ABadSceneListIsAContentErrorForEveryCommand) {
  // 600,000 brackets, nested 300,000 deep: a parser that recurses once per level could run out of
  // stack, which would take the whole test program down, since the commands run in process.
  const std::string deep = std::string(300000, '[') + std::string(300000, ']');
  // Four ways to be wrong: valid JSON of the wrong type, text cut off, a number too large for a
  // double, and nesting too deep.
  for (const std::string& list : {std::string(R"({"scenes": 5})"), std::string(R"({"scenes": [)"), std::string(R"([1e999])"),
                                  R"({"scenes": )" + deep + "}"}) {
    // Cut to 40 characters because the nested list would put its 600,000 brackets into each
    // failure message.
    SCOPED_TRACE(list.substr(0, 40));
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
    // No mention of a window means that play stopped at the content and did not get as far as
    // failing to open one.
    EXPECT_EQ(err.find("window"), std::string::npos) << err;

    ::testing::internal::CaptureStdout();
    // The check's findings go to stdout, where the two commands above report on stderr.
    EXPECT_EQ(skytoss::runCheck(optionsFor(data, content.dir.str())), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("scenes.json"), std::string::npos) << out;
  }
}

}  // namespace

namespace {

// One scene holds three objects with one broken asset each, and a single run of the check has to
// report all three, so it may not stop at the first.
TEST(CommandsTest, CheckDecodesTheSoundsImagesAndClipsThatScenesUse) {
  TempDir content;
  auto write = [&](const std::string& rel, const std::string& text) {
    fs::create_directories((content.path / rel).parent_path());
    std::ofstream(content.path / rel, std::ios::binary) << text;
  };
  std::ifstream png(fs::path(SKYTOSS_SOURCE_CONTENT) / "ui" / "coin.png", std::ios::binary);
  // A PNG's signature and header chunk take 8 + 25 = 33 bytes, so 40 bytes keep a readable header
  // and lose the pixels: the file is found out only by decoding it.
  std::string pngBytes(40, '\0');
  png.read(pngBytes.data(), 40);
  write("scenes.json", R"({"scenes": ["scenes/A.json"]})");
  write("sounds/coin.wav", "a text file, not a sound");
  write("ui/coin.png", pngBytes);
  // The scene does not name this clip. It is reached through the controller in runner.json, which
  // is why the finding expected below names that file and not the scene.
  write("animation/bad.clip", R"({"length": 1, "curves": [{"keys": [{"time": 1e999}]}]})");
  write("animation/runner.json", R"({"type": "AnimationController", "fields": {"name": "R", "initialState": "Run",
    "states": [{"name": "Run", "clip": {"asset": "animation/bad.clip"}}]}})");
  write("scenes/A.json", R"({"objects": [
    {"id": "speaker", "components": [{"type": "AudioSource", "fields": {"clip": {"asset": "sounds/coin.wav"}}}]},
    {"id": "icon", "components": [{"type": "Image", "fields": {"texture": {"asset": "ui/coin.png"}}}]},
    {"id": "runner", "components": [{"type": "StateMachinePlayer", "fields": {"controller": {"asset": "animation/runner.json"}}}]}
  ]})");
  TempDir data;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(skytoss::runCheck(optionsFor(data, content.str())), 1);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Asks for all parts within one line, in any order. Searching the whole output instead would let
  // pieces of different findings pass as one.
  auto line = [&](const std::vector<std::string>& parts) {
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);) {
      bool all = true;
      for (const auto& p : parts) all = all && l.find(p) != std::string::npos;
      if (all) return true;
    }
    return false;
  };
  EXPECT_TRUE(line({"scenes/A.json", "'speaker'", "'clip'", "sounds/coin.wav", "WAV"})) << out;
  EXPECT_TRUE(line({"scenes/A.json", "'icon'", "'texture'", "ui/coin.png", "decoded"})) << out;
  EXPECT_TRUE(line({"animation/runner.json", "animation/bad.clip"})) << out;
  EXPECT_EQ(out.find(content.str() + "/animation"), std::string::npos) << "a clip named by its absolute path:\n" << out;
}

}  // namespace

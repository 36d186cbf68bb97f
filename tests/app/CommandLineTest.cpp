// The skytoss program's command line, run as a player runs it: refusals in words, and no invisible game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include "support/TempDir.h"

namespace {

// Starts the built program in a shell and judges it by exit code and by what it wrote to its two
// output streams. Each run gets its own temporary data folder, and the streams are redirected into
// files there and read back before the folder goes out of scope. The environment put in front of
// the command decides which display and sound drivers the program finds. Messages are checked only
// on lines that begin with the program's name, because libraries write to the same stream.
struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
};

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program through the shell with `env` in front (for example "env -u DISPLAY").
ProgramRun runSkytoss(const std::string& args, const std::string& env = "") {
  TempDir dir;
  // The timeout command ends a run after 60 seconds and then reports exit code 124, so a hanging
  // program cannot block the tests.
  const std::string cmd = env + " timeout 60 '" SKYTOSS_BINARY "' " + args + " --data-dir '" + dir.str() + "' >'" +
                          (dir.path / "out").string() + "' 2>'" + (dir.path / "err").string() + "'";
  // The result is a wait status, not an exit code: on Linux an exit with 2 arrives as 512. A run
  // ended by a signal becomes -1.
  const int status = std::system(cmd.c_str());
  ProgramRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(dir.path / "out");
  r.err = slurp(dir.path / "err");
  return r;
}

// The lines of the program's own, without what the sound and video libraries print on a bare machine.
std::vector<std::string> ownLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("skytoss", 0) == 0) lines.push_back(line);
  return lines;
}

TEST(CommandLine, BadValuesAreRefusedInOneLineOfWordsWithExitCodeTwo) {
  struct Case {
    const char* args;
    const char* option;
  };
  const Case cases[] = {
      {"play --frames -5", "--frames"},       {"autoplay --levels -1", "--levels"},
      {"autoplay --levels abc", "--levels"},  {"--log-level loud", "--log-level"},
      {"autoplay --levels 0", "--levels"},    {"autoplay --skill 1.5", "--skill"},
      {"play --frames 1e99", "--frames"},     {"autoplay --levels 99999999999999999999", "--levels"},
      {"edit --ui-scale 9 placement", "--ui-scale"}, {"edit --ui-scale big placement", "--ui-scale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramRun r = runSkytoss(c.args);
    EXPECT_EQ(r.exitCode, 2);
    const std::vector<std::string> lines = ownLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(c.option), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("expects"), std::string::npos) << lines[0];
    EXPECT_FALSE(std::regex_search(lines[0], std::regex("[0-9]{25}"))) << "a range in digits: " << lines[0];
    EXPECT_EQ(r.out, "");
  }
}

TEST(CommandLine, EditingASceneThatIsNotThereSaysSoAndFails) {
  for (const char* scene : {"scenes/NoSuchLevel.json", "NoSuchLevel", "../outside.json"}) {
    SCOPED_TRACE(scene);
    const ProgramRun r = runSkytoss(std::string("edit '") + scene + "'", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(r.exitCode, 2);
    const std::vector<std::string> lines = ownLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find(scene), std::string::npos) << lines[0];
  }
}

TEST(CommandLine, PlayWithNoDisplaySaysSoAndFails) {
  // Removes the variables that point to a display or choose a video driver. The dummy sound driver
  // keeps a machine without audio from changing the outcome.
  const ProgramRun r = runSkytoss("play", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.exitCode, 124) << "it ran on until the time limit";
  const std::vector<std::string> lines = ownLines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
  // The refusal has to name autoplay, the command that needs no window.
  EXPECT_NE(lines[0].find("autoplay"), std::string::npos) << lines[0];
}

TEST(CommandLine, AnInvisibleWindowAskedForByNameStillPlays) {
  // The only change that matters from the test before is the video driver chosen by name, which
  // makes running without a display a deliberate choice.
  const ProgramRun r = runSkytoss("play --frames 3", "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(CommandLine, OnlyACommandThatSoundsLoadsTheSoundLibrary) {
  struct Case {
    const char* args;
    bool sounds;
  } cases[] = {{"check", false}, {"autoplay --levels 1", false}, {"play --frames 3", true}};
  // An output that plays: the library's file writer, into nothing. (Told to use its silent output only,
  // the game plays silence without the library.)
  TempDir dir;
  const std::string conf = (dir.path / "sound.conf").string();
  std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = /dev/null\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // The dynamic loader names every library it maps.
    const ProgramRun r = runSkytoss(c.args, "env LD_DEBUG=files SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                                            "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + conf);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "no loader report";
    EXPECT_EQ(r.err.find("file=libopenal.so.1") != std::string::npos, c.sounds);
  }
}

TEST(CommandLine, ASilentSoundOutputAskedForLoadsNoSoundLibrary) {
  const ProgramRun r = runSkytoss("play --frames 3", "env LD_DEBUG=files SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "no loader report";
  EXPECT_EQ(r.err.find("file=libopenal.so.1"), std::string::npos);
  EXPECT_EQ(r.err.find("Sound is off"), std::string::npos) << "silence asked for is not a failure";
}

TEST(CommandLine, OnlyACommandThatDrawsLoadsAGlLibrary) {
  struct Case {
    const char* args;
    bool draws;
  } cases[] = {{"--version", false}, {"check", false}, {"autoplay --levels 1", false}, {"play --frames 3", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramRun r = runSkytoss(c.args, "env LD_DEBUG=files SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "no loader report";
    // The offscreen driver draws through EGL; the GL functions come from it, not from a loader library.
    EXPECT_EQ(r.err.find("file=libEGL.so.1") != std::string::npos, c.draws);
    EXPECT_EQ(r.err.find("file=libepoxy"), std::string::npos);
  }
}

TEST(CommandLine, TheGameMapsNoneOfTheCollectorsOrUploadsLibraries) {
  struct Case {
    const char* args;
    bool collector;
  } cases[] = {{"check", false}, {"--version", false}, {"live-report --store sqlite:/nonexistent/events.db --summary", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ProgramRun r = runSkytoss(c.args, "env LD_DEBUG=files");
    EXPECT_NE(r.err.find("file=libc.so.6"), std::string::npos) << "no loader report";
    // The report is handed over to the collector program, which maps the database client.
    EXPECT_EQ(r.err.find("file=libpq.so.5") != std::string::npos, c.collector);
    EXPECT_EQ(r.err.find("file=libcurl.so.4"), std::string::npos);
    if (!c.collector) {
      EXPECT_EQ(r.exitCode, 0) << r.err;
    }
  }
}

TEST(CommandLine, TheCollectorsCommandsWithoutTheirProgramSaySoInOneLine) {
  // The game alone in a folder: what it hands `collect` and `live-report` over to is not beside it.
  TempDir alone;
  const std::filesystem::path game = alone.path / "skytoss";
  std::error_code ec;
  std::filesystem::create_hard_link(SKYTOSS_BINARY, game, ec);
  if (ec) std::filesystem::copy_file(SKYTOSS_BINARY, game);
  for (const char* args : {"collect --listen 127.0.0.1:0 --store sqlite:events.db", "live-report --store sqlite:events.db"}) {
    SCOPED_TRACE(args);
    const std::string cmd = "cd '" + alone.str() + "' && timeout 60 ./skytoss " + args + " >out 2>err";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 69);
    const std::vector<std::string> lines = ownLines(slurp(alone.path / "err"));
    ASSERT_EQ(lines.size(), 1u) << slurp(alone.path / "err");
    EXPECT_NE(lines[0].find((alone.path / "skytoss-collector").string()), std::string::npos) << lines[0];
    EXPECT_FALSE(std::filesystem::exists(alone.path / "events.db"));
  }
}

TEST(CommandLine, EveryCommandsOptionsAreKnownWhateverTheLineNames) {
  // Each command's help shows its options.
  const std::pair<const char*, const char*> helps[] = {
      {"autoplay --help", "--levels"}, {"replay --help", "--verify"},     {"author --help", "--object"},
      {"economy --help", "--players"}, {"economy merge --help", "shards"}, {"collect --help", "--listen"},
      {"live-report --help", "--summary"}, {"play --help", "--frames"},   {"--help", "--frames"},
  };
  for (const auto& [args, option] : helps) {
    SCOPED_TRACE(args);
    const ProgramRun help = runSkytoss(args);
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find(option), std::string::npos) << option << " missing from:\n" << help.out;
  }

  // An option of a command the line does not choose is refused in words, as one of no command is.
  const ProgramRun stray = runSkytoss("--players 3");
  EXPECT_EQ(stray.exitCode, 2);
  const std::vector<std::string> lines = ownLines(stray.err);
  ASSERT_EQ(lines.size(), 1u) << stray.err;
  EXPECT_NE(lines[0].find("--players"), std::string::npos) << lines[0];

  // A command's name given as a value chooses nothing: autoplay's options stay unknown to the default play.
  const ProgramRun asValue = runSkytoss("--scene autoplay --levels 2");
  EXPECT_EQ(asValue.exitCode, 2);
  const std::vector<std::string> valueLines = ownLines(asValue.err);
  ASSERT_EQ(valueLines.size(), 1u) << asValue.err;
  EXPECT_NE(valueLines[0].find("--levels"), std::string::npos) << valueLines[0];

  // The nested command still needs its folders.
  const ProgramRun merge = runSkytoss("economy merge");
  EXPECT_EQ(merge.exitCode, 2);
  const std::vector<std::string> mergeLines = ownLines(merge.err);
  ASSERT_EQ(mergeLines.size(), 1u) << merge.err;
  EXPECT_NE(mergeLines[0].find("shards"), std::string::npos) << mergeLines[0];
}

}  // namespace

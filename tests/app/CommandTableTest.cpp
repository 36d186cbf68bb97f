// The program's command table: the chosen command runs, none given runs the default, and a command
// declared without anything to carry it out fails in words instead of running another one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandTable.h"

namespace {

struct Parsed {
  int exitCode = -1;
  std::vector<std::string> ran;
  std::string err;
};

// Parses `args` on a command line with the commands "check" and "replay FILE" in the table, "orphan"
// declared beside it, and runs the result.
Parsed parseAndRun(std::vector<std::string> args) {
  CLI::App app{"test"};
  skytoss::CommandTable commands(app);
  Parsed p;
  std::string file;
  commands.add("check", "", [&] {
    p.ran.push_back("check");
    return 3;
  });
  commands.add("replay", "", [&] {
    p.ran.push_back("replay " + file);
    return 4;
  })->add_option("file", file)->required();
  app.add_subcommand("orphan", "declared, but not through the table");
  std::vector<char*> argv{const_cast<char*>("skytoss")};
  for (std::string& a : args) argv.push_back(a.data());
  app.parse(static_cast<int>(argv.size()), argv.data());
  testing::internal::CaptureStderr();
  p.exitCode = commands.run([&] {
    p.ran.push_back("default");
    return 0;
  });
  p.err = testing::internal::GetCapturedStderr();
  return p;
}

TEST(CommandTable, RunsTheChosenCommandAndReturnsItsExitCode) {
  const Parsed check = parseAndRun({"check"});
  EXPECT_EQ(check.exitCode, 3);
  EXPECT_EQ(check.ran, std::vector<std::string>{"check"});
  const Parsed replay = parseAndRun({"replay", "a.replay"});
  EXPECT_EQ(replay.exitCode, 4);
  EXPECT_EQ(replay.ran, std::vector<std::string>{"replay a.replay"});
  EXPECT_EQ(replay.err, "");
}

TEST(CommandTable, NoCommandRunsTheDefault) {
  const Parsed p = parseAndRun({});
  EXPECT_EQ(p.exitCode, 0);
  EXPECT_EQ(p.ran, std::vector<std::string>{"default"});
}

TEST(CommandTable, ACommandWithNothingToCarryItOutFailsLoudlyAndRunsNothingElse) {
  const Parsed p = parseAndRun({"orphan"});
  EXPECT_EQ(p.exitCode, 70);
  EXPECT_TRUE(p.ran.empty()) << "ran " << p.ran.front();
  EXPECT_NE(p.err.find("the command 'orphan' has nothing to carry it out"), std::string::npos) << p.err;
}

}  // namespace

/*
 * Writes level reports into a temporary folder and checks them in three ways: as raw lines of the
 * file, through the reader, and in the list kept in memory. The file holds one JSON object per
 * line and grows across runs, so a damaged line costs only itself. Time comes from a settable
 * clock, which makes the stamps exact.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/host/Host.h"
#include "platform/services/Analytics.h"
#include "platform/services/WallClock.h"
#include "support/TempDir.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

// Reads the file without the class under test, so the number of physical lines is checked
// independently of readBack. The newline that ends the last line adds no empty entry.
std::vector<std::string> fileLines(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

WallClock::Universal at(long long unixSeconds) { return WallClock::Universal(std::chrono::seconds(unixSeconds)); }

TEST(AnalyticsTest, ReportsAreOneFlushedJsonObjectPerLine) {
  TempDir dir;
  WallClock clock;
  clock.setNow(at(1711845000));  // 2024-03-31T00:30:00Z
  // The data folder does not exist yet; it has to be created for the lines to be found below.
  Analytics a((dir.path / "data").string(), &clock);
  a.levelStarted("Level7");
  // 61.5 s after 00:30:00.000 gives the stamp 00:31:01.500 in the second line.
  clock.advance(std::chrono::milliseconds(61500));
  a.levelFinished(false, 0, "Level7");
  // Read while the writer is still open: each line is already on disk.
  auto lines = fileLines(dir.path / "data" / Analytics::fileName);
  ASSERT_EQ(lines.size(), 2u);
  // Both sides are parsed before comparing, so key order and spacing do not matter.
  EXPECT_EQ(nlohmann::json::parse(lines[0]),
            nlohmann::json::parse(R"({"event":"level_started","label":"Level7","utc":"2024-03-31T00:30:00.000Z"})"));
  EXPECT_EQ(nlohmann::json::parse(lines[1]),
            nlohmann::json::parse(R"({"event":"level_finished","label":"Level7","completed":false,"score":0,
                                      "utc":"2024-03-31T00:31:01.500Z"})"));
  EXPECT_EQ(a.readBack(), a.sent());
}

TEST(AnalyticsTest, ALaterRunAppendsAndOddLabelsStayOnOneLine) {
  TempDir dir;
  {
    // The block closes the first writer, so the second one opens a file that already has a line in
    // it.
    Analytics a(dir.path.string());
    a.levelFinished(true, 250, "Level1");
  }
  Analytics b(dir.path.string());
  // Holds a quote, a newline and a backslash. Unescaped, the newline would split the report over
  // two lines.
  const std::string odd = "Le\"vel\n2\\";
  b.levelStarted(odd);
  // The byte 0xFF cannot occur in UTF-8. It is read back as the replacement character U+FFFD, the
  // bytes EF BF BD, and the rest of the label is kept.
  b.levelStarted(std::string("bad \xff utf8"));
  auto back = b.readBack();
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].event, "level_finished");
  EXPECT_TRUE(back[0].completed);
  EXPECT_EQ(back[0].score, 250);
  EXPECT_EQ(back[1].label, odd);
  EXPECT_EQ(back[2].label, "bad \xEF\xBF\xBD utf8");
  EXPECT_EQ(fileLines(dir.path / Analytics::fileName).size(), 3u);
}

TEST(AnalyticsTest, ADamagedLineIsSkippedOnReadBack) {
  TempDir dir;
  std::ofstream(dir.path / Analytics::fileName) << "{\"event\":\"level_started\",\"label\":\"Level1\"}\n"
                                                << "{not json\n"
                                                << "{\"event\":\"level_finished\",\"score\":\"high\"}\n";
  Analytics a(dir.path.string());
  a.levelStarted("Level2");
  Log::clear();
  auto back = a.readBack();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].label, "Level1");
  EXPECT_EQ(back[1].label, "Level2");
  EXPECT_TRUE(Log::contains("line 2"));
  EXPECT_TRUE(Log::contains("line 3"));
}

TEST(AnalyticsTest, AnUnwritableFolderLogsAndKeepsTheReportsInMemory) {
  TempDir dir;
  // A regular file stands where a folder is needed, so creating the folder fails whatever the
  // user's permissions are.
  std::ofstream(dir.path / "blocker") << "x";
  Log::clear();
  Analytics a((dir.path / "blocker" / "data").string());
  EXPECT_FALSE(Log::errors().empty());
  a.levelStarted("Level3");
  ASSERT_EQ(a.sent().size(), 1u);
  EXPECT_EQ(a.sent()[0].label, "Level3");
}

TEST(AnalyticsTest, InstalledAnalyticsUseTheHostsWallClock) {
  TempDir dir;
  HeadlessHost host;
  EXPECT_THROW(Analytics::current(), MissingObjectError);
  // The clock is installed first because the next line hands it to Analytics.
  host.runtime().install<WallClock>().setNow(at(0));
  host.runtime().install<Analytics>(dir.path.string(), host.runtime().service<WallClock>());
  Analytics::current().levelStarted("Level1");
  EXPECT_EQ(Analytics::current().sent().at(0).utc, "1970-01-01T00:00:00.000Z");
}

}  // namespace

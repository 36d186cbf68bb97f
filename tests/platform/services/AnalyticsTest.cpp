/*
 * Checks the reports Analytics makes, each appended to a file as one line of JSON and also held in
 * memory. The tests compare three views of them: the raw lines, readBack(), which parses the file,
 * and sent(), which is the memory. A second Analytics opened on the same folder plays the part of
 * a later run, and lines written by hand stand for damage in between. Where a message is expected,
 * the log is cleared just before the action that should cause it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <iterator>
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

// Returns the lines unparsed, so damaged ones count too. A last line without a newline is
// included, and a file that cannot be opened gives an empty list.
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
  Analytics a((dir.path / "data").string(), &clock);
  a.levelStarted("Level7");
  // 61500 ms is 1 min 1.5 s, which takes the stamp from 00:30:00.000 to 00:31:01.500.
  clock.advance(std::chrono::milliseconds(61500));
  a.levelFinished(false, 0, "Level7");
  // Read while the writer is still open: each line is already on disk.
  auto lines = fileLines(dir.path / "data" / Analytics::fileName);
  ASSERT_EQ(lines.size(), 2u);
  // Comparing parsed values ignores key order and spacing but still rejects extra keys, so a start
  // report must carry no score or completed field.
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
    Analytics a(dir.path.string());
    a.levelFinished(true, 250, "Level1");
  }
  Analytics b(dir.path.string());
  // A quote, a newline and a backslash: written unescaped, the newline alone would split the
  // report over two lines.
  const std::string odd = "Le\"vel\n2\\";
  b.levelStarted(odd);
  // The byte FF never occurs in valid UTF-8. It comes back below as the replacement character
  // U+FFFD, whose bytes are EF BF BD.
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
  // A plain file where a parent folder is needed makes creation fail for any user, root included,
  // which permissions would not.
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
  // The clock goes in first, because its pointer is handed to the Analytics constructor on the
  // next line.
  host.runtime().install<WallClock>().setNow(at(0));
  host.runtime().install<Analytics>(dir.path.string(), host.runtime().service<WallClock>());
  Analytics::current().levelStarted("Level1");
  EXPECT_EQ(Analytics::current().sent().at(0).utc, "1970-01-01T00:00:00.000Z");
}

}  // namespace

namespace {

TEST(AnalyticsTest, ALineCutShortByTheLastRunDoesNotSwallowTheNextReport) {
  TempDir dir;
  {
    Analytics a(dir.path.string());
    a.levelFinished(true, 12, "Level1");
  }
  // A full disk took the end of the last line.
  std::ofstream(dir.path / Analytics::fileName, std::ios::app | std::ios::binary) << R"({"event":"level_sta)";
  Analytics b(dir.path.string());
  b.levelStarted("Level2");
  const auto lines = fileLines(dir.path / Analytics::fileName);
  // The whole report, the fragment and the new report. The fragment ended without a newline, so
  // the second run has to end that line first, or its own report would join the fragment and be
  // lost with it.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], R"({"event":"level_sta)");
  const auto back = b.readBack();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].event, "level_started");
  EXPECT_EQ(back[1].label, "Level2");
}

TEST(AnalyticsTest, MemoryKeepsOnlyTheRecentReportsAndTheFileKeepsAll) {
  TempDir dir;
  Analytics a(dir.path.string());
  // Goes well past the memory limit and stops off a multiple of it. If kept were 100, n would be
  // 503.
  const int n = 5 * static_cast<int>(Analytics::kept) + 3;
  for (int i = 0; i < n; ++i) a.levelStarted("Level" + std::to_string(i));
  EXPECT_EQ(a.sentTotal(), static_cast<size_t>(n));
  EXPECT_GE(a.sent().size(), Analytics::kept);
  // Memory may grow past kept before it is trimmed, but never reaches twice that number.
  EXPECT_LT(a.sent().size(), 2 * Analytics::kept);
  EXPECT_EQ(a.sent().back().label, "Level" + std::to_string(n - 1));
  // The reports in memory are the last ones without gaps, so the oldest has index n minus the
  // size: with 503 sent and 103 held, that is Level400.
  EXPECT_EQ(a.sent().front().label, "Level" + std::to_string(n - static_cast<int>(a.sent().size())));
  EXPECT_EQ(a.readBack().size(), static_cast<size_t>(n));
}

}  // namespace

namespace {

TEST(AnalyticsTest, ADeeplyNestedLineIsSkippedAndTheReportsAroundItRead) {
  TempDir dir;
  {
    Analytics a(dir.path.string());
    a.levelStarted("Level1");
  }
  // The brackets balance, so this is well-formed JSON, but a parser that recurses per level would
  // go 100000 deep and could run out of stack.
  std::ofstream(dir.path / Analytics::fileName, std::ios::app | std::ios::binary)
      << std::string(100000, '[') << std::string(100000, ']') << "\n";
  Analytics b(dir.path.string());
  b.levelStarted("Level2");
  const auto back = b.readBack();
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].label, "Level1");
  EXPECT_EQ(back[1].label, "Level2");
}

}  // namespace

namespace {

TEST(AnalyticsFiles, TheFileIsRotatedAtItsLimitKeepingTheNewestFiles) {
  TempDir dir;
  constexpr uint64_t limit = 2000;
  {
    sky::Analytics a(dir.str(), nullptr, limit);
    // Event and label alone take over 40 bytes a line, so 300 reports exceed 12000 bytes. Four
    // files of 2000 hold at most 8000, so the oldest must have been dropped.
    for (int i = 0; i < 300; ++i) a.levelStarted("level " + std::to_string(i));
  }
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
  // Directory order is unspecified. Sorted, the digits come before the "j" of analytics.jsonl.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"analytics.1.jsonl", "analytics.2.jsonl", "analytics.3.jsonl",
                                             "analytics.jsonl"}));
  for (const std::string& n : names) EXPECT_LE(std::filesystem::file_size(dir.path / n), limit) << n;
  // The newest reports are in the current file, the ones just before them in the first kept one.
  sky::Analytics again(dir.str(), nullptr, limit);
  const std::vector<sky::AnalyticsEvent> current = again.readBack();
  ASSERT_FALSE(current.empty());
  EXPECT_EQ(current.back().label, "level 299");
  std::ifstream older(dir.path / "analytics.1.jsonl");
  std::string last, line;
  while (std::getline(older, line)) last = line;
  // The current file ends at 299 and holds current.size() reports, so the one just before them is
  // 299 minus that size. With 10 in the file, they are 290 to 299 and this is level 289.
  const std::string before = "level " + std::to_string(300 - static_cast<int>(current.size()) - 1);
  // The surrounding quotes make the whole label match, so level 28 is not found inside level 289.
  EXPECT_NE(last.find("\"" + before + "\""), std::string::npos) << last;
}

TEST(AnalyticsFiles, ALinkPlantedInTheDataFolderIsNotFollowed) {
  TempDir dir, elsewhere;
  const auto target = elsewhere.path / "victim.txt";
  { std::ofstream(target) << "keep me\n"; }
  // The link has the very name the reports are written to, so a writer that followed it would
  // append to the target.
  std::filesystem::create_symlink(target, dir.path / sky::Analytics::fileName);
  sky::Log::clear();
  {
    sky::Analytics a(dir.str());
    a.levelStarted("level 1");
    // The report still counts in this run, although it does not reach the linked file.
    EXPECT_EQ(a.sentTotal(), 1u);
  }
  // Read after the writer is destroyed, so anything it might have held back would show in the
  // target by now.
  std::ifstream in(target);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep me\n");
  EXPECT_FALSE(sky::Log::errors().empty());
}

}  // namespace

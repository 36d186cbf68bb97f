// The verdict of `skytoss economy` sees progression: the shipped targets file judges height and coins, and
// the page compares a candidate with the shipped catalogue figure by figure. Dearer strength fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "app/EconomyTargets.h"
#include "e2e/EconomyRun.h"
#include "support/TempDir.h"

namespace skytoss::testing {
namespace {

namespace fs = std::filesystem;

// Runs both catalogues with the same players and seed, so the prices are the only thing that
// differs between them. The verdict is checked twice, in the printed output and in the data inside
// the page.
TEST(EconomyVerdict, DoubledStrengthPricesFailTheShippedTargetsAndTheComparisonShowsTheDrops) {
  TempDir tmp;
  auto j = nlohmann::json::parse(slurp(fs::path(SKYTOSS_SOURCE_CONTENT) / "catalogue/upgrades.json"));
  // Changes one category and leaves the others at their shipped prices, so any drop in the figures
  // traces back to strength.
  for (auto& c : j["fields"]["upgradeConfigData"])
    if (c["name"] == "Strength")
      for (auto& l : c["levels"]) l["price"] = l["price"].get<int>() * 2;
  // The file name without its extension is the candidate's name in the output, the summaries and
  // the comparison.
  const fs::path doubled = tmp.path / "doubled.json";
  std::ofstream(doubled) << j.dump(1);
  const fs::path out = tmp.path / "ab";
  const EconomyRan r = runSkytoss("economy --log-level error --players 5 --levels 20 --seed 3 --jobs 4 --catalogue '" +
                                      doubled.string() + "' --out '" + out.string() + "'",
                                  tmp.path / "output.txt");
  // A candidate that misses its targets is a result, not an error: the command still exits with 0,
  // and the verdict has to be read from the output.
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("shipped meets the targets: yes"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("doubled meets the targets: no; misses height@20"), std::string::npos) << r.output;

  const std::string page = slurp(out / "report.html");
  const auto data = nlohmann::json::parse(reportData(page));
  // The shipped catalogue comes first and the candidate second; the checks below index the
  // summaries by that order.
  ASSERT_EQ(data["summaries"].size(), 2u);
  EXPECT_TRUE(data["summaries"][0]["meetsTargets"].get<bool>());
  EXPECT_FALSE(data["summaries"][1]["meetsTargets"].get<bool>());
  // Targets at play 50 are not measured by a run of 20, and do not count.
  for (const auto& t : data["summaries"][0]["targets"])
    if (t["figure"] == "height@50") {
      EXPECT_TRUE(t["value"].is_null());
    }

  ASSERT_EQ(data["comparisons"].size(), 1u);
  const auto& c = data["comparisons"][0];
  // The shipped catalogue is side `a`, so a negative difference means that the candidate came out
  // lower.
  EXPECT_EQ(c["a"], "shipped");
  EXPECT_EQ(c["b"], "doubled");
  std::map<std::string, nlohmann::json> byFigure;
  for (const auto& f : c["figures"]) byFigure[f["figure"]] = f;
  for (const char* figure : {"height@20", "earned@20"}) {
    SCOPED_TRACE(figure);
    // Must come before the lookup, since `operator[]` on the map would insert a null entry for a
    // missing figure.
    ASSERT_TRUE(byFigure.count(figure));
    const auto& f = byFigure[figure];
    EXPECT_LT(f["b"].get<double>(), f["a"].get<double>());
    EXPECT_LT(f["difference"].get<double>(), 0);
    // Every subset of players shows the drop: beyond the noise of seeds.
    EXPECT_LT(f["spreadHi"].get<double>(), 0);
    // With the upper end below zero and the lower end no higher, the whole spread is a drop: -30
    // to -4 passes, -30 to 2 does not.
    EXPECT_LE(f["spreadLo"].get<double>(), f["spreadHi"].get<double>());
  }
  EXPECT_NE(page.find("doubled against shipped"), std::string::npos);
  // In-play pay per minute is plotted apart from offline earnings.
  EXPECT_NE(page.find("offline earnings are left out"), std::string::npos);
}

// Covers both sides of the reader: the shipped file has to parse into the expected ranges, and
// each broken text must be refused with a message that names its mistake.
TEST(EconomyVerdict, ATargetsFileIsReadAndItsMistakesAreNamedWithTheirLine) {
  TempDir tmp;
  EconomyTargets shipped;
  std::string why;
  ASSERT_TRUE(readTargets((fs::path(SKYTOSS_SOURCE_CONTENT) / "catalogue/targets.txt").string(), shipped, why)) << why;
  std::map<std::string, std::string> ranges;
  // Ranges are compared as text, where an open side is left blank, as in `..5`. A figure missing
  // from the file would read as an empty string and fail its comparison rather than crash.
  for (const EconomyTarget& t : shipped.targets) ranges[t.figure.name()] = t.range();
  EXPECT_EQ(ranges["plays-per-upgrade"], "1..3");
  EXPECT_EQ(ranges["longest-stall"], "..5");
  EXPECT_TRUE(ranges.count("height@50"));
  EXPECT_TRUE(ranges.count("earned@50"));
  // The upper end of the longest-stall range is also available as a number of its own, and the two
  // must agree.
  EXPECT_EQ(shipped.longestStallMax, 5);

  struct Case {
    std::string text, expected;
  };
  // Line numbers here count within the case's own text; the loop below adjusts them for the line
  // written above it.
  const std::vector<Case> cases = {
      {"height@20 200..\nspeed 3..", "line 2: 'speed' is not a figure"},
      {"height 200..", "line 1: 'height' needs the level play"},
      {"height@0 200..", "needs the level play"},
      {"longest-stall@5 ..3", "is measured over the window"},
      {"earned@10 500", "'500' is not a range"},
      {"earned@10 900..100", "runs backwards"},
      {"earned@10 ..", "is not a range"},
      {"earned@10 1.. 2..", "expects 'FIGURE RANGE'"},
      {"height@20 1..\nheight@20 2..", "line 2: 'height@20' has a target already"},
      {"window 0", "the window is a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path file = tmp.path / "targets.txt";
    std::ofstream(file, std::ios::trunc) << "# a comment line\n" << c.text << "\n";
    // Starts empty for each case, so a figure read in an earlier one cannot be taken for a
    // duplicate.
    EconomyTargets t;
    std::string message;
    EXPECT_FALSE(readTargets(file.string(), t, message));
    // Line numbers count the comment line too.
    std::string expected = c.expected;
    if (expected.rfind("line ", 0) == 0) expected = "line " + std::to_string(std::stoi(expected.substr(5)) + 1) + expected.substr(expected.find(':'));
    EXPECT_NE(message.find(expected), std::string::npos) << message;
  }
  // A missing file named on the command line is refused, not passed over.
  const EconomyRan r = runSkytoss("economy --players 1 --levels 1 --targets /no/such/targets.txt --out '" +
                                      (tmp.path / "x").string() + "'",
                                  tmp.path / "output.txt");
  // The same exit code as for a refused catalogue or option.
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("--targets: cannot read '/no/such/targets.txt'"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace skytoss::testing

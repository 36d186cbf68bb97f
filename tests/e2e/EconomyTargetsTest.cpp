// The shipped game's feel as the economy simulator measures it over a seeded run of a few hundred level
// plays: skill pays, late flights stay short, and upgrades keep coming.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/Economy.h"
#include "e2e/EconomyRun.h"
#include "support/TempDir.h"

namespace skytoss::testing {
namespace {

namespace fs = std::filesystem;

double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const double k = (static_cast<double>(v.size()) - 1) * q;
  const size_t f = static_cast<size_t>(k);
  const size_t c = std::min(f + 1, v.size() - 1);
  return v[f] + (v[c] - v[f]) * (k - static_cast<double>(f));
}

TEST(EconomyTargets, SkillPaysLateFlightsStayShortAndUpgradesKeepComing) {
  TempDir tmp;
  const fs::path out = tmp.path / "run", log = tmp.path / "output.txt";
  // Three players (least skilled, middle, most skilled), three hundred level plays each.
  const EconomyRan ran = runSkytoss(
      "economy --log-level error --players 3 --levels 300 --skill 0.1..1 --jobs 3 --seed 5 --out '" + out.string() + "'", log);
  ASSERT_EQ(ran.exitCode, 0) << ran.output;
  const std::vector<PlayRow> rows = readCsv(slurp(out / "levels.csv"));
  ASSERT_EQ(rows.size(), 900u);

  struct Player {
    double skill = 0, paid = 0, seconds = 0;
  };
  std::map<int, Player> players;
  std::vector<double> late;
  for (const PlayRow& r : rows) {
    ASSERT_EQ(r.outcome.rfind("unfinished", 0), std::string::npos) << "play " << r.play << ": " << r.outcome;
    Player& p = players[r.player];
    p.skill = r.skill;
    p.paid += r.paid;
    p.seconds += r.seconds;
    if (r.play >= 251 && r.play <= 300) late.push_back(r.seconds);
  }
  ASSERT_EQ(players.size(), 3u);
  std::vector<Player> bySkill;
  for (const auto& [id, p] : players) bySkill.push_back(p);
  std::sort(bySkill.begin(), bySkill.end(), [](const Player& a, const Player& b) { return a.skill < b.skill; });
  auto perMinute = [](const Player& p) { return p.paid / (p.seconds / 60.0); };
  const double least = perMinute(bySkill.front()), most = perMinute(bySkill.back());
  EXPECT_GE(most, 1.3 * least) << "coins a minute: most skilled " << most << ", least skilled " << least;

  ASSERT_EQ(late.size(), 150u);
  EXPECT_LE(percentile(late, 0.5), 30.0) << "median seconds of level plays 251-300";
  EXPECT_LE(percentile(late, 0.9), 40.0) << "90th percentile seconds of level plays 251-300";

  // The run's own summary: the median player affords an upgrade every 1-3 level plays of the first 50.
  const std::string& said = ran.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(said, m, std::regex("affords an upgrade every ([0-9.]+) level plays"))) << said;
  const double every = std::stod(m[1]);
  EXPECT_GE(every, 1.0);
  EXPECT_LE(every, 3.0);
}

}  // namespace
}  // namespace skytoss::testing

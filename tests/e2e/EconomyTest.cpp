// `skytoss economy` run as a designer runs it: a small run on the shipped content, checked against the
// game's own records, its report, repeatability, and refused catalogues and options.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Economy.h"
#include "e2e/EconomyRun.h"
#include "platform/services/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "support/TempDir.h"

namespace skytoss::testing {
namespace {

namespace fs = std::filesystem;

/// Runs `skytoss economy` with `args`, as a shell would.
EconomyRan economy(const std::string& args, const TempDir& tmp) {
  // Fixes the subcommand and log level so that callers pass only their own options. All runs of
  // one test name the same output.txt.
  return runSkytoss("economy --log-level error " + args, tmp.path / "output.txt");
}

// The two vectors run in parallel: `levels[i]` is the ladder of the category `names[i]`, and a
// position within a ladder is the level itself, counted from 0.
struct Ladder {
  std::vector<std::string> names;
  std::vector<std::vector<std::pair<float, int>>> levels;  // value, price
};

// Keeps the categories in file order. The tests rely on that: they find a category by position and
// compare whole level lists with the rows.
Ladder shippedCatalogue() {
  const auto j = nlohmann::json::parse(slurp(fs::path(SKYTOSS_SOURCE_CONTENT) / "catalogue/upgrades.json"));
  Ladder l;
  for (const auto& c : j["fields"]["upgradeConfigData"]) {
    l.names.push_back(c["name"]);
    // Opens the category's ladder before its records are read, so a category without records would
    // still keep both vectors in step.
    l.levels.emplace_back();
    for (const auto& r : c["levels"]) l.levels.back().push_back({r["value"].get<float>(), r["price"].get<int>()});
  }
  return l;
}

// Levels past the top stay on the last record: with five records, level 7 reads index 4. The
// ladder must hold at least one record, since an empty one would give the clamp an upper bound of
// -1. The reference points into `l` and lives no longer than it.
const std::pair<float, int>& rung(const Ladder& l, size_t category, int level) {
  const auto& ladder = l.levels[category];
  return ladder[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(ladder.size()) - 1))];
}

// GoogleTest builds a new fixture for each test, so no test sees the reports or catalogues another
// one wrote.
class EconomyTest : public ::testing::Test {
 protected:
  TempDir tmp;
  fs::path out() const { return tmp.path / "report"; }
};

// Replays each player's bookkeeping from the rows alone, starting at no coins and level 1 in every
// category, and carries coins and levels from play to play. The totals must then agree with the
// player's save and analytics, so a row that is wrong but consistent in itself still shows up.
TEST_F(EconomyTest, ASmallRunAddsUpAsTheGameRecordedIt) {
  // Three players, two sittings of two level plays each, two hours away in between.
  const EconomyRan r = economy("--players 3 --levels 4 --session-plays 2 --away-hours 2 --jobs 2 --seed 11 --keep-saves --out '" +
                            out().string() + "'",
                        tmp);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string csv = slurp(out() / "levels.csv");
  // Compares the whole header line, so adding, renaming or moving a column fails here first.
  ASSERT_EQ(csv.substr(0, csv.find('\n')),
            "catalogue,player,skill,session,play,level,scene,away_hours,power,max_height,reached_height,outcome,"
            "coins_before,paid,offline,spent,coins_after,upgrades,upgrade_levels,seconds,errors");
  const std::vector<PlayRow> rows = readCsv(csv);
  ASSERT_EQ(rows.size(), 12u);
  const Ladder catalogue = shippedCatalogue();
  // Holds pointers into `rows`, which must not change or go away while the map is in use. Each
  // player's plays keep the order they have in the CSV.
  std::map<int, std::vector<const PlayRow*>> byPlayer;
  for (const PlayRow& row : rows) byPlayer[row.player].push_back(&row);
  ASSERT_EQ(byPlayer.size(), 3u);
  EXPECT_LT(byPlayer[1].front()->skill, byPlayer[3].front()->skill);  // skills spread over the range

  for (auto& [player, plays] : byPlayer) {
    SCOPED_TRACE("player " + std::to_string(player));
    ASSERT_EQ(plays.size(), 4u);
    // Everyone starts at level 1, not 0, so the first purchase in a category is charged at record
    // 1 of its ladder.
    std::vector<int> levels(catalogue.names.size(), 1);
    int coins = 0;
    for (const PlayRow* p : plays) {
      SCOPED_TRACE("play " + std::to_string(p->play));
      // Taken before this play's purchases are applied, because the offline pay checked below is
      // worked out from the levels held on return.
      const std::vector<int> before = levels;
      EXPECT_EQ(p->outcome == "top" || p->outcome == "rock", true) << p->outcome;
      EXPECT_EQ(p->errors, 0);
      // The level climbs by one with each play whatever the outcome, so a flight ended by a rock
      // moves the player on as well.
      EXPECT_EQ(p->level, p->play);
      // Ties each row to the one before it. Together with the sum on the next line, no coins can
      // appear or vanish between plays.
      EXPECT_EQ(p->coinsBefore, coins);
      EXPECT_EQ(p->coinsAfter, p->coinsBefore + p->paid + p->offline - p->spent);
      // The reward is the flight's height, truncated, and for a flight that reached it without a rock
      // hit the shipped bonus on top: half the height.
      const int height = static_cast<int>(std::trunc(p->maxHeight));
      // The height and the bonus are truncated separately. A flight to 101.9 pays 101, plus 50
      // (from 50.95) when the outcome is "top", so 151; with "rock" it pays 101.
      EXPECT_EQ(p->paid, height + (p->outcome == "top" ? static_cast<int>(std::trunc(static_cast<float>(p->maxHeight) * 0.5f)) : 0));
      EXPECT_GE(p->paid, 50);
      // What was spent is what the catalogue asks at the levels the player stood at.
      int price = 0;
      // The column lists purchases as `name:level` joined by semicolons, one item for each level
      // bought. An empty column runs the loop zero times and leaves the price at 0.
      std::istringstream bought(p->upgrades);
      for (std::string item; std::getline(bought, item, ';');) {
        const std::string name = item.substr(0, item.rfind(':'));
        const size_t k = static_cast<size_t>(
            std::find(catalogue.names.begin(), catalogue.names.end(), name) - catalogue.names.begin());
        // An unknown name gives the index one past the end, so the test has to stop here before
        // `levels[k]` is read.
        ASSERT_LT(k, catalogue.names.size()) << item;
        // The price is read before the level goes up: going from level 1 to 2 costs what record 1
        // asks. The item must then name the new level, so repeated purchases have to be listed in
        // the order they were made.
        price += rung(catalogue, k, levels[k]).second;
        ++levels[k];
        EXPECT_EQ(std::stoi(item.substr(item.rfind(':') + 1)), levels[k]);
      }
      EXPECT_EQ(p->spent, price);
      EXPECT_EQ(p->levelsAfter, levels);
      // Away time is paid by the game at the rate of its offline category: 10 coins an hour times its value.
      if (p->session == 1) {
        EXPECT_EQ(p->awayHours, 0);
        EXPECT_EQ(p->offline, 0);  // a fresh install has no stamp
      } else if (p->awayHours > 0) {
        // With two plays to a sitting, this is the first play after the break; the later play of
        // that sitting falls to the last branch.
        EXPECT_EQ(p->awayHours, 2);
        const size_t offline = 1;
        // Guards the fixed index: if the catalogue were reordered, the test would stop here
        // instead of checking the pay against another category's value.
        ASSERT_EQ(catalogue.names[offline], "Offline Earnings");
        // Ten coins times two hours times the value, truncated to whole coins: a value of 1.25
        // would give 25.
        const int expected = static_cast<int>(10.0f * 2.0f * rung(catalogue, offline, before[offline]).first);
        EXPECT_EQ(p->offline, expected);
      } else {
        EXPECT_EQ(p->offline, 0);  // one absence is paid once
      }
      coins = p->coinsAfter;
    }
    // The player's own save, as the game left it.
    const fs::path save = out() / "saves" / ("shipped-player-000" + std::to_string(player));
    // The folder name carries the player number in four digits, and the literal "000" pads it
    // correctly only for players 1 to 9.
    sky::SettingsStore store(save.string());
    EXPECT_EQ(store.getInt("TOTAL_COINS"), coins);
    // Four levels were played starting from level 1, so the save stands at the next one, 5.
    EXPECT_EQ(store.getInt("CURRENTLEVEL"), 5);
    // A category that was never bought may have no key in the save, so the lookup falls back to
    // the starting level 1.
    for (size_t k = 0; k < catalogue.names.size(); ++k)
      EXPECT_EQ(store.getInt("UPGRADE_LEVEL_" + catalogue.names[k], 1), levels[k]) << catalogue.names[k];
    int finished = 0;
    // Each comparison adds 0 or 1, so this counts the events of that name, one for each level
    // play.
    for (const sky::AnalyticsEvent& e : sky::Analytics(save.string()).readBack()) finished += e.event == "level_finished";
    EXPECT_EQ(finished, 4);
  }

  // The report: every plot has a panel with data.
  const std::string page = slurp(out() / "report.html");
  const std::string open = "<script type=\"application/json\" id=\"economy-data\">";
  const size_t at = page.find(open);
  ASSERT_NE(at, std::string::npos);
  const size_t from = at + open.size();
  // The data runs from the end of the opening tag to the next closing script tag, so the JSON must
  // not contain that tag's text itself.
  const auto data = nlohmann::json::parse(page.substr(from, page.find("</script>", from) - from));
  EXPECT_NE(page.find("new Chart("), std::string::npos);   // the renderer
  EXPECT_NE(page.find("Chart.js v4"), std::string::npos);  // and the library, inlined
  std::vector<std::string> ids;
  for (const auto& plot : data["plots"]) {
    ids.push_back(plot["id"]);
    ASSERT_EQ(plot["panels"].size(), 1u);
    int points = 0;
    for (const auto& s : plot["panels"][0]["series"]) {
      // A series carries either a list of points or a list of medians with nulls for gaps. Nulls
      // are not counted, so a plot made only of gaps fails.
      if (s.contains("points")) points += static_cast<int>(s["points"].size());
      else
        for (const auto& v : s["median"]) points += !v.is_null();
    }
    EXPECT_GT(points, 0) << plot["id"];
    EXPECT_NE(page.find("id=\"" + plot["id"].get<std::string>() + "-0\""), std::string::npos);
  }
  // Compares the order of the plots too, not just which ones are present.
  EXPECT_EQ(ids, (std::vector<std::string>{"coins", "height", "perMinute", "afford", "offline"}));
  EXPECT_NE(page.find("Where progress stalls"), std::string::npos);
}

TEST_F(EconomyTest, TheSameSeedGivesTheSameCsvWhateverTheWorkersAndACandidateRunsBeside) {
  // A candidate catalogue: the shipped one at half the prices.
  auto j = nlohmann::json::parse(slurp(fs::path(SKYTOSS_SOURCE_CONTENT) / "catalogue/upgrades.json"));
  // Integer division rounds down, so a price of 45 becomes 22.
  for (auto& c : j["fields"]["upgradeConfigData"])
    for (auto& l : c["levels"]) l["price"] = l["price"].get<int>() / 2;
  const fs::path half = tmp.path / "half.json";
  std::ofstream(half) << j.dump(1);
  // The candidate runs in addition to the shipped catalogue, and its file name without the
  // extension becomes its name in the rows: two catalogues, two players and three plays make 12
  // rows.
  const std::string common = "--players 2 --levels 3 --session-plays 2 --seed 5 --catalogue '" + half.string() + "'";
  ASSERT_EQ(economy(common + " --jobs 1 --out '" + (tmp.path / "a").string() + "'", tmp).exitCode, 0);
  const EconomyRan r = economy(common + " --jobs 4 --out '" + (tmp.path / "b").string() + "'", tmp);
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const std::string a = slurp(tmp.path / "a" / "levels.csv");
  // The files must match byte for byte, so neither the order in which workers finish nor any clock
  // time may reach the CSV.
  ASSERT_EQ(a, slurp(tmp.path / "b" / "levels.csv"));
  const std::vector<PlayRow> rows = readCsv(a);
  ASSERT_EQ(rows.size(), 12u);
  std::map<std::string, int> perCatalogue;
  for (const PlayRow& row : rows) ++perCatalogue[row.catalogue];
  EXPECT_EQ(perCatalogue, (std::map<std::string, int>{{"shipped", 6}, {"half", 6}}));
  // The same players on both: the first play, before any purchase, is the same flight.
  EXPECT_EQ(rows[0].power, rows[6].power);
  // The shipped catalogue fills rows 0 to 5, so row 6 is the first player's first play on the
  // candidate.
  EXPECT_EQ(rows[0].skill, rows[6].skill);
  const std::string page = slurp(tmp.path / "b" / "report.html");
  EXPECT_NE(page.find("id=\"coins-1\""), std::string::npos);  // side by side
  EXPECT_NE(r.output.find("half: over the first 3 level plays"), std::string::npos) << r.output;
}

TEST_F(EconomyTest, ABadCatalogueOrOptionIsRefusedWithItsErrorNamed) {
  const std::string good = slurp(fs::path(SKYTOSS_SOURCE_CONTENT) / "catalogue/upgrades.json");
  const auto base = nlohmann::json::parse(good);
  // Works on its own copy of the shipped catalogue, so each case holds a single mistake and the
  // expected message can only come from that one. The change is handed the array of categories.
  auto edited = [&](auto change) {
    nlohmann::json j = base;
    change(j["fields"]["upgradeConfigData"]);
    return j.dump();
  };
  struct Case {
    std::string what, catalogue, expected;
  };
  // Record numbers in the messages count from 0, as the indices in the edits do: `["levels"][3]`
  // is reported as level record 3.
  const std::vector<Case> cases = {
      {"not JSON", "{\"type\": ", "not valid JSON"},
      {"unknown field", edited([](auto& c) { c[0]["levels"][2]["prize"] = 5; }), "prize"},
      {"no offline category", edited([](auto& c) { c.erase(1); }), "no category named 'Offline Earnings'"},
      {"negative price", edited([](auto& c) { c[2]["levels"][3]["price"] = -40; }),
       "category 'Flight Suit', level record 3: the price -40 is negative"},
      {"a level that sells nothing", edited([](auto& c) { c[2]["levels"][4]["value"] = c[2]["levels"][3]["value"]; }),
       "category 'Flight Suit', level record 4: the value"},
      {"repeated name", edited([](auto& c) { c[2]["name"] = "Strength"; }), "category 'Strength' appears twice"},
      {"strength not first", edited([](auto& c) { std::swap(c[0], c[1]); }), "must be 'Strength'"},
      {"no levels", edited([](auto& c) { c[1]["levels"] = nlohmann::json::array(); }),
       "category 'Offline Earnings' has no levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = tmp.path / "bad.json";
    std::ofstream(file, std::ios::trunc) << c.catalogue;
    const EconomyRan r = economy("--players 1 --levels 1 --catalogue '" + file.string() + "' --out '" + out().string() + "'", tmp);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("catalogue '" + file.string() + "' is refused"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    // All cases share one output folder, so a CSV written by one of them would fail the later ones
    // as well.
    EXPECT_FALSE(fs::exists(out() / "levels.csv"));  // nothing was simulated
  }
  const std::vector<std::pair<std::string, std::string>> options = {
      {"--skill 0.9..0.2", "--skill '0.9..0.2' runs backwards"},
      {"--skill 0..2", "--skill '0..2' leaves 0..1"},
      {"--away-hours soon", "--away-hours 'soon' is not a number"},
      {"--catalogue /no/such/file.json", "is refused: no such file"},
      {"--shard 5/4", "--shard '5/4': K must be from 1 to 4"},
      {"--shard 0/4", "--shard '0/4': K must be from 1 to 4"},
      {"--shard 1/0", "--shard '1/0': N must be at least 1"},
      {"--shard 2", "--shard '2' is not K/N"},
  };
  // Only the option under test is passed, with no player or level count, so the refusal has to
  // come from that option.
  for (const auto& [args, expected] : options) {
    const EconomyRan r = economy(args + " --out '" + out().string() + "'", tmp);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.output.find(expected), std::string::npos) << args << ": " << r.output;
  }
}

TEST_F(EconomyTest, SkytossCheckNamesWhatTheGameCannotRunWithInACatalogue) {
  const fs::path content = tmp.path / "content";
  // Works on a full copy, so that the edit below never touches the source content.
  fs::copy(SKYTOSS_SOURCE_CONTENT, content, fs::copy_options::recursive);
  auto j = nlohmann::json::parse(slurp(content / "catalogue/upgrades.json"));
  j["fields"]["upgradeConfigData"][2]["levels"][1]["price"] = -5;
  std::ofstream(content / "catalogue/upgrades.json", std::ios::trunc) << j.dump();
  const EconomyRan r = runSkytoss("check --content '" + content.string() + "'", tmp.path / "check.txt");
  // `check` reports bad content with exit code 1, whereas `economy` refuses a bad catalogue with
  // 2.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("catalogue/upgrades.json: category 'Flight Suit', level record 1: the price -5 is negative"),
            std::string::npos)
      << r.output;
}

}  // namespace
}  // namespace skytoss::testing

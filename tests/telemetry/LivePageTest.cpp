// The live report's page from given figures: the charting library inlined, the figures in a data block
// that no player's text can end, the simulated side named only when there is one, and a page that
// cannot be made refused with the reason.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "LiveParts.h"
#include "app/collector/LiveReportPage.h"
#include "support/ScriptBlock.h"

using namespace skytoss::live;
using nlohmann::json;
using skytoss::writeLivePage;

namespace {

/// The text of the page's data block ("" when there is none).
std::string dataBlock(const std::string& page) { return jsonScriptBlock(page, "data"); }

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const json summary{{"installs", 2}, {"sessions", 3}, {"events", {{"level_started", 4}, {"session_start", 3}}}};

// Figures whose names came from players' devices: one tries to end the script element, one is not UTF-8.
json observedFigures() {
  return json{{"days", {{{"day", "2026-05-01"}, {"active", 2}, {"installs", 2}}}},
              {"funnel", {{{"level", 1}, {"started", 4}, {"top", 3}, {"rock", 1}}}},
              {"coinsBySource", {{"reward", 120}, {"</script><script>alert(1)</script>", 5}, {"bad \xff byte", 1}}},
              {"coinsBySink", {{"upgrade", 90}}},
              {"purchases", {{{"category", "Flight Suit"}, {"level", 2}, {"count", 1}}}},
              {"offline", {{{"hours", 2.5}, {"coins", 40}}}}};
}

TEST(LivePage, HoldsTheLibraryAndFiguresThatNoPlayersTextBreaksOutOf) {
  const fs::path dir = freshFolder("live-page");
  std::string why;
  ASSERT_TRUE(writeLivePage((dir / "report.html").string(), summary, observedFigures(), nullptr, "", SKYTOSS_CHART_JS, why))
      << why;
  const std::string page = readFile(dir / "report.html");
  EXPECT_NE(page.find(readFile(SKYTOSS_CHART_JS)), std::string::npos) << "the charting library is not inlined whole";
  // The library, the data and the page's own script: three elements, and nothing else closes one.
  EXPECT_EQ(count(page, "</script"), 3u);
  EXPECT_EQ(count(page, "<script"), 3u);
  const json data = json::parse(dataBlock(page), nullptr, false);
  ASSERT_TRUE(data.is_object()) << dataBlock(page).substr(0, 200);
  EXPECT_EQ(data["summary"], summary);
  EXPECT_TRUE(data["simulated"].is_null());
  const json& sources = data["observed"]["coinsBySource"];
  EXPECT_EQ(sources["</script><script>alert(1)</script>"], 5);
  EXPECT_EQ(sources["bad \xEF\xBF\xBD byte"], 1) << "a byte that is not UTF-8 reads as the replacement character";
  EXPECT_EQ(data["observed"]["funnel"], observedFigures()["funnel"]);
  EXPECT_NE(page.find("No simulation beside it."), std::string::npos);
}

TEST(LivePage, NamesTheSimulatedSideBesideTheObserved) {
  const fs::path dir = freshFolder("live-page");
  json simulated = observedFigures();
  simulated.erase("days");  // the simulator has no calendar
  simulated["coinsBySource"] = {{"reward", 300}};
  std::string why;
  ASSERT_TRUE(writeLivePage((dir / "report.html").string(), summary, observedFigures(), simulated,
                            "2 simulated players, 5 level plays each, on the shipped catalogue", SKYTOSS_CHART_JS, why))
      << why;
  const std::string page = readFile(dir / "report.html");
  EXPECT_NE(page.find("Simulated: 2 simulated players, 5 level plays each, on the shipped catalogue."), std::string::npos);
  EXPECT_EQ(page.find("No simulation beside it."), std::string::npos);
  const json data = json::parse(dataBlock(page), nullptr, false);
  ASSERT_TRUE(data.is_object());
  EXPECT_EQ(data["simulated"], simulated);

  // The note names the studio's catalogue file, which may hold any character.
  ASSERT_TRUE(writeLivePage((dir / "report.html").string(), summary, observedFigures(), simulated,
                            "on the catalogue <img src=x onerror=alert(1)>.json", SKYTOSS_CHART_JS, why))
      << why;
  const std::string named = readFile(dir / "report.html");
  EXPECT_NE(named.find("Simulated: on the catalogue &lt;img src=x onerror=alert(1)&gt;.json."), std::string::npos);
  EXPECT_EQ(named.find("<img"), std::string::npos) << "a file name became markup";
}

TEST(LivePage, IsRefusedWithTheReasonWithoutTheLibraryOrAPlaceToWrite) {
  const fs::path dir = freshFolder("live-page");
  std::string why;
  EXPECT_FALSE(writeLivePage((dir / "report.html").string(), summary, observedFigures(), nullptr, "",
                             (dir / "no-chart.js").string(), why));
  EXPECT_EQ(why, "the charting library '" + (dir / "no-chart.js").string() + "' is missing (scripts/setup installs it)");
  EXPECT_FALSE(fs::exists(dir / "report.html")) << "a page without its library was written";
  why.clear();
  const fs::path nowhere = dir / "no-such-folder" / "report.html";
  EXPECT_FALSE(writeLivePage(nowhere.string(), summary, observedFigures(), nullptr, "", SKYTOSS_CHART_JS, why));
  EXPECT_EQ(why, "cannot write '" + nowhere.string() + "'");
}

}  // namespace

// The economy report: percentiles of the rows by skill group, the stall tables and one HTML page.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Economy.h"

namespace skytoss {

namespace {

using Json = nlohmann::ordered_json;

// Sorts its own copy and interpolates linearly between the two nearest ranks. For 1, 2, 4, 8 and q
// = 0.5 the position is 0.5 * 3 = 1.5, halfway between 2 and 4, so the result is 3. At q = 1 there
// is no next element and the largest value comes back as it is. No values give NaN, which number()
// turns into null and fixed() into a dash. q must lie in 0..1.
double percentile(std::vector<double> v, double q) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const size_t i = static_cast<size_t>(pos);
  const double f = pos - static_cast<double>(i);
  return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

// Four significant digits are plenty for a curve and keep the page small.
Json number(double v) {
  // JSON has no NaN or infinity. A null leaves a gap in the curve, since the charts do not span
  // gaps.
  if (!std::isfinite(v)) return nullptr;
  // Zero has no logarithm, so it must leave before the scale is worked out.
  if (v == 0) return 0;
  // The scale moves the fourth significant digit to the units place. For 12346 the floored
  // logarithm is 4 and the scale 0.1: 1234.6 rounds to 1235 and comes back as 12350. For 0.012344
  // the scale is 100000 and the result 0.01234.
  const double scale = std::pow(10.0, 3 - std::floor(std::log10(std::fabs(v))));
  return std::round(v * scale) / scale;
}

// Goes over the input once and appends to a new string, so the ampersands it writes are not
// escaped again. The result fits element text and double-quoted attributes.
std::string html(const std::string& s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '&': o += "&amp;"; break;
      case '"': o += "&quot;"; break;
      default: o += c;
    }
  }
  return o;
}

// Missing figures, such as the percentile of an empty group, appear as a dash in the tables.
std::string fixed(double v, int digits = 1) {
  if (!std::isfinite(v)) return "–";
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

/// One player's level plays on one catalogue, in play order, with what the shop offered at each.
struct PlayerRun {
  int player = 0;
  double skill = 0;
  // Points into the rows given to playersOf, so that vector must outlive the run and must not be
  // resized meanwhile. The three vectors below run parallel to this one: index i is the same level
  // play in all of them.
  std::vector<const PlayRow*> plays;
  std::vector<std::vector<int>> levelsBefore;  ///< per play, each category's level at the shop
  std::vector<int> shopCoins;                  ///< per play, coins at the shop (offline credits included)
  std::vector<bool> affordable;                ///< per play, whether any upgrade was affordable
};

// Rebuilds what each player saw at the shop. A row stores the levels after its play, so the levels
// before it are carried over from the previous row, beginning with level 1 in every category. The
// players come out in ascending order of their number, because the map is sorted by it.
std::vector<PlayerRun> playersOf(const CatalogueRun& c, const std::vector<PlayRow>& rows) {
  std::map<int, PlayerRun> byPlayer;
  for (const PlayRow& r : rows)
    if (r.catalogue == c.name) {
      PlayerRun& p = byPlayer[r.player];
      p.player = r.player;
      p.skill = r.skill;
      p.plays.push_back(&r);
    }
  std::vector<PlayerRun> out;
  for (auto& [index, p] : byPlayer) {
    // The carrying of levels below needs play order, and stallOf relies on it too when it stops at
    // the window.
    std::sort(p.plays.begin(), p.plays.end(), [](const PlayRow* a, const PlayRow* b) { return a->play < b->play; });
    std::vector<int> levels(c.categories.size(), 1);  // a fresh install
    for (const PlayRow* r : p.plays) {
      p.levelsBefore.push_back(levels);
      // Offline earnings count as money in hand at the shop: 120 coins before the play and 30
      // offline make a price of 150 affordable.
      const int coins = r->coinsBefore + r->offline;
      p.shopCoins.push_back(coins);
      bool any = false;
      // An upgrade counts when it buys something: past the top of its ladder it only takes coins.
      for (size_t k = 0; k < c.categories.size(); ++k)
        any = any || (c.gainsAt(k, levels[k]) && c.priceAt(k, levels[k]) <= coins);
      p.affordable.push_back(any);
      // A row whose list does not cover every category is passed over, and the last known levels
      // stay in force. This also keeps the indexing by category within bounds.
      if (r->levelsAfter.size() == levels.size()) levels = r->levelsAfter;
    }
    out.push_back(std::move(p));
  }
  return out;
}

/// Players split into up to three groups by skill, low to high.
std::vector<std::vector<const PlayerRun*>> skillGroups(const std::vector<PlayerRun>& players) {
  // The groups hold pointers into players, so that vector must stay alive and unchanged while they
  // are used.
  std::vector<const PlayerRun*> sorted;
  for (const PlayerRun& p : players) sorted.push_back(&p);
  // A stable sort keeps players of equal skill in the order they came in, so the groups do not
  // vary between runs.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->skill < b->skill; });
  const size_t groups = std::min<size_t>(3, sorted.size());
  std::vector<std::vector<const PlayerRun*>> out(groups);
  // Spreads the players as evenly as whole numbers allow: ten players in three groups give 4, 3
  // and 3, as index 3 yields 9 / 10 = 0 and index 4 yields 12 / 10 = 1. There are no more groups
  // than players, so none is empty, which groupLabel depends on. Without players the loop does not
  // run and nothing is divided by zero.
  for (size_t i = 0; i < sorted.size(); ++i) out[i * groups / sorted.size()].push_back(sorted[i]);
  return out;
}

std::string groupLabel(const std::vector<const PlayerRun*>& g) {
  char b[64];
  // Each group is already sorted by skill, so its ends are its range. An empty group would make
  // front() and back() undefined.
  const double lo = g.front()->skill, hi = g.back()->skill;
  if (lo == hi) std::snprintf(b, sizeof b, "skill %.2f", lo);
  else std::snprintf(b, sizeof b, "skill %.2f–%.2f", lo, hi);
  return b;
}

// Turns samples into the three curves of a band: values[i] holds the samples at x[i], so values
// needs at least as many entries as x. A position without samples gets null in all three curves
// but keeps its x, which leaves a gap and does not shift the later points.
Json band(const std::string& label, const std::vector<double>& x, const std::vector<std::vector<double>>& values) {
  Json s{{"label", label}, {"x", Json::array()}, {"median", Json::array()}, {"p10", Json::array()}, {"p90", Json::array()}};
  for (size_t i = 0; i < x.size(); ++i) {
    s["x"].push_back(number(x[i]));
    s["median"].push_back(number(percentile(values[i], 0.5)));
    s["p10"].push_back(number(percentile(values[i], 0.1)));
    s["p90"].push_back(number(percentile(values[i], 0.9)));
  }
  return s;
}

/// A per-play curve by skill group: `value(row)` at each level play.
template <class F>
Json perPlayPanel(const std::string& catalogue, const std::vector<std::vector<const PlayerRun*>>& groups, int levels,
                  F value) {
  Json panel{{"catalogue", catalogue}, {"series", Json::array()}};
  std::vector<double> x;
  // Positions count from 1 as the plays do, while the slots below count from 0, so play 1 lands in
  // slot 0. Plays outside 1..levels are dropped, which keeps the index in range.
  for (int k = 1; k <= levels; ++k) x.push_back(k);
  for (const auto& g : groups) {
    std::vector<std::vector<double>> values(static_cast<size_t>(levels));
    for (const PlayerRun* p : g)
      for (const PlayRow* r : p->plays)
        if (r->play >= 1 && r->play <= levels) {
          // An empty optional leaves the row out of the percentiles, where a zero would pull them
          // down.
          const std::optional<double> v = value(*r);
          if (v) values[static_cast<size_t>(r->play - 1)].push_back(*v);
        }
    panel["series"].push_back(band(groupLabel(g), x, values));
  }
  return panel;
}

// One player's stall figures. A stall is a run of consecutive level plays at which no useful
// upgrade was affordable.
struct Stall {
  int longest = 0;
  int longestStart = 0;  ///< the level play where the longest stall began; 0 when none
  double playsPerUpgrade = 0;
};

// Walks the plays once and counts the current run of plays with nothing affordable. Take seven
// plays where only plays 3 and 7 could afford something: the runs are plays 1 to 2 and 4 to 6, so
// longest is 3, longestStart is 6 - 3 + 1 = 4 and playsPerUpgrade is 7 / 2 = 3.5. What counts is
// being able to buy, whether or not the player did.
Stall stallOf(const PlayerRun& p, int window) {
  Stall s;
  int run = 0, affordable = 0, n = 0;
  // The plays are sorted, so the first one past the window ends the walk. n then holds the number
  // of plays looked at, which may be less than the window.
  for (size_t i = 0; i < p.plays.size() && p.plays[i]->play <= window; ++i, ++n) {
    if (p.affordable[i]) {
      ++affordable;
      run = 0;
      continue;
    }
    // The comparison is strict, so of two equally long stalls the earlier one keeps its start.
    if (++run > s.longest) {
      s.longest = run;
      s.longestStart = p.plays[i]->play - run + 1;
    }
  }
  // Without an affordable play the ratio would divide by zero. The number of plays stands in, as
  // if the last one had afforded something; with no plays at all the figure is 0.
  s.playsPerUpgrade = affordable ? static_cast<double>(n) / affordable : static_cast<double>(n);
  return s;
}

// Returns an empty string when the file cannot be read, which writeReport takes as a missing
// library.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The class names here are used by the markup that writeReport builds, so a rename has to happen
// in both places.
const char* kStyle = R"(
body { font: 15px/1.45 sans-serif; margin: 24px auto; max-width: 1400px; padding: 0 16px; color: #222; }
h1 { margin-bottom: 4px; } h2 { margin-top: 36px; border-bottom: 1px solid #ddd; }
.settings { color: #555; }
.row { display: grid; grid-template-columns: repeat(auto-fit, minmax(420px, 1fr)); gap: 24px; }
.panel h3 { margin: 6px 0; font-size: 15px; color: #444; }
.panel canvas { width: 100%; height: 320px; }
table { border-collapse: collapse; margin: 8px 0 16px; }
th, td { border: 1px solid #ccc; padding: 4px 10px; text-align: right; }
th { background: #f3f3f3; } td:first-child, th:first-child { text-align: left; }
.ok { color: #1d7a2f; font-weight: bold; } .bad { color: #b3261e; font-weight: bold; }
)";

// Draws the plots in the browser from the data block. It finds each canvas by the plot's id, a
// dash and the panel's index, exactly as writeReport names them. In a band the p90 curve is filled
// towards the next dataset ('+1'), so p10 must be pushed straight after it. The band flag keeps
// both edges out of the legend and tooltips. The shared top of the y axis is the first of 1, 2,
// 2.5, 5 or 10 times the power of ten that covers the largest value: 3400 gives 5000.
const char* kRender = R"(
(function () {
  const data = JSON.parse(document.getElementById('economy-data').textContent);
  const colours = ['#d9622b', '#2b7bd9', '#2f9e44', '#8e44ad', '#c0392b', '#16a085'];
  const points = (xs, ys) => xs.map((x, i) => ({x: x, y: ys[i]}));
  for (const plot of data.plots) {
    let ymax = 0, xmax = 0;
    for (const panel of plot.panels)
      for (const s of panel.series) {
        for (const v of (s.p90 || s.points.map(p => p[1]))) if (v !== null && v > ymax) ymax = v;
        for (const v of (s.x || s.points.map(p => p[0]))) if (v !== null && v > xmax) xmax = v;
      }
    // Every panel of a plot on the same round scale, so catalogues compare by eye.
    const step = ymax > 0 ? Math.pow(10, Math.floor(Math.log10(ymax))) : 1;
    ymax = ymax > 0 ? [1, 2, 2.5, 5, 10].map(m => m * step).find(v => v >= ymax) : 1;
    plot.panels.forEach((panel, i) => {
      const datasets = [];
      panel.series.forEach((s, j) => {
        const c = colours[j % colours.length];
        if (plot.kind === 'band') {
          datasets.push({label: s.label + ' p90', data: points(s.x, s.p90), borderWidth: 0, pointRadius: 0,
                         backgroundColor: c + '30', fill: '+1', band: true});
          datasets.push({label: s.label + ' p10', data: points(s.x, s.p10), borderWidth: 0, pointRadius: 0,
                         fill: false, band: true});
          datasets.push({label: s.label, data: points(s.x, s.median), borderColor: c, backgroundColor: c,
                         borderWidth: 2, pointRadius: s.x.length > 60 ? 0 : 2, fill: false});
        } else {
          // Rings under dots: where a later series covers an earlier one, both stay visible.
          datasets.push({label: s.label, data: s.points.map(p => ({x: p[0], y: p[1]})), borderColor: c,
                         backgroundColor: j === 0 ? 'transparent' : c + 'cc', pointRadius: j === 0 ? 5 : 2.5,
                         showLine: false, order: panel.series.length - j});
        }
      });
      new Chart(document.getElementById(plot.id + '-' + i), {
        type: plot.kind === 'band' ? 'line' : 'scatter',
        data: {datasets: datasets},
        options: {
          animation: false, maintainAspectRatio: false, spanGaps: false,
          interaction: {mode: 'nearest', intersect: false},
          scales: {x: {type: 'linear', min: 0, max: Math.ceil(xmax), title: {display: true, text: plot.x}},
                   y: {min: 0, max: ymax, title: {display: true, text: plot.y}}},
          plugins: {legend: {labels: {filter: (item, chart) => !chart.datasets[item.datasetIndex].band}},
                    tooltip: {filter: item => !item.dataset.band}}
        }
      });
    });
  }
})();
)";

}  // namespace

// Reduces each player to two figures and takes percentiles of each figure separately, so the
// median ratio and the median stall may come from different players. The report calls it as well,
// which keeps its targets table in line with the line printed on the terminal.
EconomySummary summarise(const CatalogueRun& catalogue, const std::vector<PlayRow>& rows, const EconomyTargets& t) {
  EconomySummary s;
  std::vector<double> perUpgrade, longest;
  int over = 0;
  const std::vector<PlayerRun> players = playersOf(catalogue, rows);
  for (const PlayerRun& p : players) {
    const Stall st = stallOf(p, t.window);
    perUpgrade.push_back(st.playsPerUpgrade);
    longest.push_back(st.longest);
    // A stall exactly as long as the target still meets it; with a target of 5, a stall of 6 is
    // the first to count.
    if (st.longest > t.longestStallMax) ++over;
  }
  s.medianPlaysPerUpgrade = percentile(perUpgrade, 0.5);
  s.medianLongestStall = percentile(longest, 0.5);
  s.p90LongestStall = percentile(longest, 0.9);
  // Without players the share is 0 and nothing is divided by zero, while the percentiles above
  // become NaN.
  s.shareStalledOverMax = players.empty() ? 0 : static_cast<double>(over) / static_cast<double>(players.size());
  return s;
}

// Goes over the catalogues once, filling the plots as JSON and the stall tables as HTML side by
// side, then joins both into one page. The chart library and the data are written into the page
// itself, so it opens without other files. When it returns false, why holds the reason.
bool writeReport(const std::string& outDir, const std::vector<CatalogueRun>& catalogues,
                 const std::vector<PlayRow>& rows, const SimulationPlan& plan, const std::string& settings,
                 const std::string& chartJsFile, const EconomyTargets& targets, std::string& why) {
  const std::string chartJs = readFile(chartJsFile);
  if (chartJs.empty()) {
    why = "the charting library '" + chartJsFile + "' is missing (scripts/setup installs it)";
    return false;
  }
  // A run shorter than the target window is judged, and described in the text, over the plays it
  // has.
  const int window = std::min(targets.window, plan.levels);
  const int levels = plan.levels;

  Json plots = Json::array();
  // Hands back an index and not a reference, because adding the next plot may move the array's
  // elements.
  auto plot = [&](const char* id, const char* title, const char* x, const char* y, const char* kind) {
    plots.push_back(Json{{"id", id}, {"title", title}, {"x", x}, {"y", y}, {"kind", kind}, {"panels", Json::array()}});
    return plots.size() - 1;
  };
  // The order of these five calls fixes the order on the page and must match the notes array
  // further down, which is read by position.
  const size_t coins = plot("coins", "Coins after each level play", "level play", "coins", "band");
  const size_t height = plot("height", "Maximum height of each level play", "level play", "height (m)", "band");
  const size_t perMinute = plot("perMinute", "Coins earned per minute of play", "level play", "coins per minute", "band");
  const size_t afford = plot("afford", "When each upgrade level is first affordable", "upgrade level (bought from)",
                             "level play", "band");
  const size_t offline = plot("offline", "Offline earnings against time away", "hours away", "coins", "scatter");

  std::ostringstream tables;
  Json summaries = Json::array();
  for (const CatalogueRun& c : catalogues) {
    const std::vector<PlayerRun> players = playersOf(c, rows);
    // Points into players, so both are made anew for every catalogue and used within this pass.
    const auto groups = skillGroups(players);
    plots[coins]["panels"].push_back(
        perPlayPanel(c.name, groups, levels, [](const PlayRow& r) { return std::optional<double>(r.coinsAfter); }));
    plots[height]["panels"].push_back(
        perPlayPanel(c.name, groups, levels, [](const PlayRow& r) { return std::optional<double>(r.maxHeight); }));
    plots[perMinute]["panels"].push_back(perPlayPanel(c.name, groups, levels, [](const PlayRow& r) {
      // Scales what the play paid to a minute: 40 coins of reward and 20 offline in 90 seconds
      // give 60 * 60 / 90 = 40. A play without recorded time is left out, as it has no rate.
      return r.seconds > 0 ? std::optional<double>((r.paid + r.offline) * 60.0 / r.seconds) : std::nullopt;
    }));

    // The first level play at which a player at level n of a category had the coins for its price.
    Json affordPanel{{"catalogue", c.name}, {"series", Json::array()}};
    for (size_t k = 0; k < c.categories.size(); ++k) {
      std::map<int, std::vector<double>> first;
      for (const PlayerRun& p : players) {
        // The first play per level for this player. Later plays at the same level do not overwrite
        // it, so each player adds at most one sample to a level.
        std::map<int, int> seen;
        for (size_t i = 0; i < p.plays.size(); ++i) {
          const int n = p.levelsBefore[i][k];
          // Compares the coins at the shop with the price before anything is bought. A player at
          // level 3 facing a price of 200 with 150, 180 and 220 coins at plays 8, 9 and 10 is
          // recorded with play 10. A level whose price was not reached gets no entry, so the curve
          // speaks for the players who got there.
          if (!seen.count(n) && c.gainsAt(k, n) && c.priceAt(k, n) <= p.shopCoins[i]) seen[n] = p.plays[i]->play;
        }
        for (auto [n, play] : seen) first[n].push_back(play);
      }
      // The map is sorted, so the levels come out ascending. Levels that no player could afford to
      // leave are absent from x and do not show as gaps.
      std::vector<double> x;
      std::vector<std::vector<double>> v;
      for (auto& [n, plays] : first) {
        x.push_back(n);
        v.push_back(plays);
      }
      affordPanel["series"].push_back(band(c.categories[k], x, v));
    }
    plots[afford]["panels"].push_back(affordPanel);

    // Per later session: the hours away, and what the game paid for them at its first play and in all.
    Json first{{"label", "first level play of the session"}, {"points", Json::array()}};
    Json whole{{"label", "whole session"}, {"points", Json::array()}};
    for (const PlayerRun& p : players) {
      std::map<int, std::pair<double, int>> sessions;  // session -> (hours away, coins)
      std::map<int, int> atStart;
      for (const PlayRow* r : p.plays) {
        // The first session starts from a fresh install, so there is no absence to plot.
        if (r->session < 2) continue;
        auto& s = sessions[r->session];
        // Only the first play of a later session carries hours away, so it sets the x value and
        // the amount paid on return. The line after this block adds up every play of the session.
        // With 8 hours away and offline payments of 50, 0 and 30, the two series get the points
        // (8, 50) and (8, 80).
        if (r->awayHours > 0) {
          s.first = r->awayHours;
          atStart[r->session] = r->offline;
        }
        s.second += r->offline;
      }
      for (auto& [session, s] : sessions) {
        // A session that recorded no time away has no place on the x axis and is skipped in both
        // series.
        if (s.first <= 0) continue;
        first["points"].push_back(Json::array({number(s.first), atStart[session]}));
        whole["points"].push_back(Json::array({number(s.first), s.second}));
      }
    }
    // The order matters to the renderer: it draws the first series as open rings and the next as
    // smaller dots over them, so equal amounts show as a dot inside a ring.
    plots[offline]["panels"].push_back(Json{{"catalogue", c.name}, {"series", Json::array({whole, first})}});

    // Stalls: runs of level plays with nothing affordable at the shop.
    const EconomySummary sum = summarise(c, rows, targets);
    // The lower bound shuts out the 0 that stallOf gives for a player without plays; with plays
    // the ratio cannot fall below 1. A catalogue without rows has NaN here, every comparison with
    // it is false, and it does not meet the targets.
    const bool meets = sum.medianPlaysPerUpgrade >= 1 && sum.medianPlaysPerUpgrade <= targets.playsPerUpgradeMax &&
                       sum.medianLongestStall <= targets.longestStallMax;
    summaries.push_back(Json{{"catalogue", c.name}, {"medianPlaysPerUpgrade", number(sum.medianPlaysPerUpgrade)},
                             {"medianLongestStall", number(sum.medianLongestStall)},
                             {"p90LongestStall", number(sum.p90LongestStall)}, {"meetsTargets", meets}});
    tables << "<h3>" << html(c.name) << "</h3>\n<table><tr><th>players</th><th>level plays per affordable upgrade "
           << "(median)</th><th>longest stall (median)</th><th>longest stall (90th pct.)</th><th>longest stall "
           << "(max)</th><th>players stalled more than " << targets.longestStallMax
           << "</th><th>where the longest stalls begin (median level play)</th></tr>\n";
    for (const auto& g : groups) {
      std::vector<double> per, longest, starts;
      int over = 0;
      for (const PlayerRun* p : g) {
        const Stall st = stallOf(*p, window);
        per.push_back(st.playsPerUpgrade);
        longest.push_back(st.longest);
        // Players without a stall have start 0 and are left out, or they would pull the median
        // start towards zero. If nobody in the group stalled, the cell says "none".
        if (st.longestStart > 0) starts.push_back(st.longestStart);
        if (st.longest > targets.longestStallMax) ++over;
      }
      // The 1.0 percentile is simply the group's maximum.
      tables << "<tr><td>" << g.size() << " at " << html(groupLabel(g)) << "</td><td>" << fixed(percentile(per, 0.5), 2)
             << "</td><td>" << fixed(percentile(longest, 0.5), 0) << "</td><td>" << fixed(percentile(longest, 0.9), 0)
             << "</td><td>" << fixed(percentile(longest, 1.0), 0) << "</td><td>" << over << "</td><td>"
             << (starts.empty() ? std::string("none") : fixed(percentile(starts, 0.5), 0)) << "</td></tr>\n";
    }
    tables << "</table>\n";
    // Where in the run the long stalls sit, ten level plays at a time.
    std::map<int, std::pair<int, int>> buckets;  // first play of the bucket -> (players, longest)
    for (const PlayerRun& p : players) {
      std::map<int, int> longestIn;
      int run = 0;
      for (size_t i = 0; i < p.plays.size(); ++i) {
        // The run grows by one for each play with nothing affordable and falls back to 0 at the
        // first play that can buy.
        run = p.affordable[i] ? 0 : run + 1;
        if (run > targets.longestStallMax) {
          // While a stall lasts its start stays the same, so each further play updates the same
          // bucket and the longest value wins. Buckets begin at 1, 11, 21 and so on: a stall
          // starting at play 17 gives 16 / 10 * 10 + 1 = 11, and one starting at play 10 still
          // belongs to bucket 1. A stall is filed where it begins, even when it runs on into the
          // next ten plays.
          const int start = p.plays[i]->play - run + 1;
          int& l = longestIn[(start - 1) / 10 * 10 + 1];
          l = std::max(l, run);
        }
      }
      // A player counts once per bucket, however many long stalls began there, but may appear in
      // several buckets. The second number is the longest stall among all players of the bucket.
      for (auto [b, l] : longestIn) {
        auto& e = buckets[b];
        e.first += 1;
        e.second = std::max(e.second, l);
      }
    }
    tables << "<table><tr><th>stalls of more than " << targets.longestStallMax
           << " level plays beginning at</th><th>players</th><th>longest</th></tr>\n";
    if (buckets.empty()) tables << "<tr><td>none</td><td>0</td><td>–</td></tr>\n";
    for (auto [b, e] : buckets)
      tables << "<tr><td>level plays " << b << "–" << b + 9 << "</td><td>" << e.first << "</td><td>" << e.second
             << "</td></tr>\n";
    tables << "</table>\n";
  }

  std::ostringstream page;
  page << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>Skytoss economy report</title>\n"
       << "<style>" << kStyle << "</style></head><body>\n<h1>Skytoss economy report</h1>\n<p class=\"settings\">"
       << html(settings) << "</p>\n";
  page << "<h2>Targets</h2>\n<p>Over the first " << window << " level plays the median player affords an upgrade "
       << "every 1–" << fixed(targets.playsPerUpgradeMax, 0) << " level plays and never goes more than "
       << targets.longestStallMax << " level plays with nothing affordable.</p>\n<table><tr><th>catalogue</th>"
       << "<th>level plays per affordable upgrade (median player)</th><th>longest stall (median player)</th>"
       << "<th>longest stall (90th percentile)</th><th>meets the targets</th></tr>\n";
  for (const Json& s : summaries) {
    // number() stored missing figures as null, and reading a null as a double would throw, so it
    // is tested first.
    auto cell = [](const Json& v) { return v.is_null() ? std::string("–") : fixed(v.get<double>(), 2); };
    page << "<tr><td>" << html(s["catalogue"].get<std::string>()) << "</td><td>" << cell(s["medianPlaysPerUpgrade"])
         << "</td><td>" << cell(s["medianLongestStall"]) << "</td><td>" << cell(s["p90LongestStall"]) << "</td><td>"
         << (s["meetsTargets"].get<bool>() ? "<span class=\"ok\">yes</span>" : "<span class=\"bad\">no</span>")
         << "</td></tr>\n";
  }
  page << "</table>\n";
  const char* notes[] = {
      "Median and 10th–90th percentile band of each skill group, after the reward and the purchases.",
      "The height the flight was set to reach (what the reward pays), by skill group.",
      "Coins paid in the level play (reward and offline earnings) per minute of its game time, loads included.",
      "For each category, the level play at which a player standing at that level first had the coins for its "
      "price: median and 10th–90th percentile over the players who got there (levels past the top of a ladder, "
      "which buy nothing, are left out).",
      "What the game paid for each absence between sessions: at the first level play back, and over the whole "
      "session (more than the first means the same absence was paid again)."};
  // Each plot takes the note at its own index, so a new plot needs a note at the same place or
  // this reads past the end of the array.
  for (size_t i = 0; i < plots.size(); ++i) {
    const Json& p = plots[i];
    page << "<h2>" << html(p["title"].get<std::string>()) << "</h2>\n<p>" << notes[i] << "</p>\n<div class=\"row\">\n";
    // The panels were added in catalogue order, and k becomes part of the canvas id by which the
    // script finds the canvas.
    for (size_t k = 0; k < p["panels"].size(); ++k)
      page << "<div class=\"panel\"><h3>" << html(p["panels"][k]["catalogue"].get<std::string>())
           << "</h3><canvas id=\"" << p["id"].get<std::string>() << "-" << k << "\"></canvas></div>\n";
    page << "</div>\n";
  }
  page << "<h2>Where progress stalls</h2>\n<p>A stall is a run of level plays at which no upgrade was affordable "
       << "at the shop, over the first " << window << " level plays.</p>\n"
       << tables.str();
  Json names = Json::array();
  for (const CatalogueRun& c : catalogues) names.push_back(c.name);
  std::string data = Json{{"catalogues", names}, {"plots", plots}, {"summaries", summaries}}.dump();
  // Keep "</script>" and the like out of the data block.
  for (size_t at = 0; (at = data.find('<', at)) != std::string::npos;) data.replace(at, 1, "\\u003c");
  // Scripts run in page order: the data and the library must come before the renderer, and all of
  // them after the canvases that it looks up.
  page << "<script type=\"application/json\" id=\"economy-data\">" << data << "</script>\n"
       << "<script>" << chartJs << "</script>\n<script>" << kRender << "</script>\n</body></html>\n";

  const std::string file = (std::filesystem::path(outDir) / "report.html").string();
  std::ofstream out(file, std::ios::binary);
  out << page.str();
  // Closing flushes what is still buffered, so a write that fails at the very end, as on a full
  // disk, also shows in the test below.
  out.close();
  if (!out) {
    why = "cannot write '" + file + "'";
    return false;
  }
  return true;
}

}  // namespace skytoss

// The economy report: the figures of a run as one HTML page, on the template built into the program.
#include "app/EconomyReport.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/ReportPage.h"

namespace skytoss {

namespace {

using Json = nlohmann::ordered_json;

// Four significant digits are plenty for a curve and keep the page small.
Json number(double v) {
  // JSON has no NaN or infinity, so a value that could not be worked out goes into the data as
  // null.
  if (!std::isfinite(v)) return nullptr;
  // Zero has no logarithm: log10 would give minus infinity, and the scaling below would end in
  // NaN.
  if (v == 0) return 0;
  // The scale puts the leading digit in the thousands, so that rounding keeps four digits at any
  // size. For 123456 the floored logarithm is 5 and the scale 10^-2: 1234.56 rounds to 1235 and
  // goes back to 123500. For 0.0123467 the scale is 10^5 and the result 0.01235.
  const double scale = std::pow(10.0, 3 - std::floor(std::log10(std::fabs(v))));
  return std::round(v * scale) / scale;
}

// Formats a figure for the HTML tables, as number() does for the JSON: fixed(3.14159, 2) gives
// "3.14". NaN and infinity give a dash, so callers can pass an undefined figure without testing it
// first.
std::string fixed(double v, int digits = 1) {
  if (!std::isfinite(v)) return "–";
  char b[64];
  std::snprintf(b, sizeof b, "%.*f", digits, v);
  return b;
}

// Builds one series from sketches, as arrays parallel to x. values[i] belongs to x[i], so values
// must be at least as long as x; an empty x gives a series with empty arrays. The sketches are
// read during the call only, and the series keeps numbers, not pointers.
Json band(const std::string& label, const std::vector<double>& x, const std::vector<const QuantileSketch*>& values) {
  Json s{{"label", label}, {"x", Json::array()}, {"median", Json::array()}, {"p10", Json::array()}, {"p90", Json::array()}};
  for (size_t i = 0; i < x.size(); ++i) {
    s["x"].push_back(number(x[i]));
    s["median"].push_back(number(values[i]->quantile(0.5)));
    s["p10"].push_back(number(values[i]->quantile(0.1)));
    s["p90"].push_back(number(values[i]->quantile(0.9)));
  }
  return s;
}

/// A per-play curve by skill group of one figure.
Json perPlayPanel(const CatalogueFigures& f, int levels, CatalogueFigures::Metric m) {
  Json panel{{"catalogue", f.catalogue().name}, {"series", Json::array()}};
  // Level plays count from 1, and the same x serves the series of every group.
  std::vector<double> x;
  for (int k = 1; k <= levels; ++k) x.push_back(k);
  for (int g = 0; g < f.groups(); ++g) {
    std::vector<const QuantileSketch*> values;
    for (int k = 1; k <= levels; ++k) values.push_back(&f.perPlay(g, k, m));
    panel["series"].push_back(band(f.groupLabel(g), x, values));
  }
  return panel;
}

}  // namespace

// HTML gathers in two streams and the data for the page's script in Json arrays; writePage() puts
// them into the template at the end. The catalogues are walked once for plots and stall tables,
// again for the target table and again for the comparisons. The order of the vector matters: its
// first catalogue is the baseline.
bool writeReport(const std::string& file, const std::vector<CatalogueFigures>& catalogues, const std::string& settings,
                 const std::string& chartJsFile, const EconomyTargets& targets, std::string& why) {
  std::string chartJs;
  // This comes first, so a library that cannot be read ends the call before any figure is worked
  // out.
  if (!readChartLibrary(chartJsFile, chartJs, why)) return false;
  // The first catalogue sets the number of level plays for all per-play plots, and the others are
  // asked for the same plays.
  const int levels = catalogues.empty() ? 0 : catalogues.front().levels();
  // The texts must not claim more plays than were simulated: a target window of 100 on a run of 60
  // is reported as 60.
  const int window = std::min(targets.window, levels);

  Json plots = Json::array();
  // Adds an empty plot and returns its index, not a reference, because a later push_back can move
  // the array's elements.
  auto plot = [&](const char* id, const char* title, const char* x, const char* y, const char* kind) {
    plots.push_back(Json{{"id", id}, {"title", title}, {"x", x}, {"y", y}, {"kind", kind}, {"panels", Json::array()}});
    return plots.size() - 1;
  };
  // These calls fix the order of the plots on the page, and notes[] further down is matched to
  // them by position. A plot added or moved here needs the same change there.
  const size_t coins = plot("coins", "Coins after each level play", "level play", "coins", "band");
  const size_t height = plot("height", "Maximum height of each level play", "level play", "height (m)", "band");
  const size_t perMinute = plot("perMinute", "Coins earned per minute of play", "level play", "coins per minute", "band");
  const size_t afford = plot("afford", "When each upgrade level is first affordable", "upgrade level (bought from)",
                             "level play", "band");
  const size_t offline = plot("offline", "Offline earnings against time away", "hours away", "coins", "scatter");

  std::ostringstream tables;
  Json summaries = Json::array();
  Json comparisons = Json::array();
  bool approximate = false, sampled = false;
  for (const CatalogueFigures& f : catalogues) {
    const CatalogueRun& c = f.catalogue();
    plots[coins]["panels"].push_back(perPlayPanel(f, levels, CatalogueFigures::kCoins));
    plots[height]["panels"].push_back(perPlayPanel(f, levels, CatalogueFigures::kHeight));
    plots[perMinute]["panels"].push_back(perPlayPanel(f, levels, CatalogueFigures::kPerMinute));
    // One group whose first-play sketch is no longer exact is enough to put the accuracy note on
    // the page.
    for (int g = 0; g < f.groups(); ++g) approximate = approximate || !f.perPlay(g, 1, CatalogueFigures::kCoins).exact();
    sampled = sampled || f.offlineSampled();

    Json affordPanel{{"catalogue", c.name}, {"series", Json::array()}};
    for (size_t k = 0; k < c.categories.size(); ++k) {
      std::vector<double> x;
      std::vector<const QuantileSketch*> v;
      // The pointers in v are read by band() after this loop, so the sketches have to live in
      // storage that outlasts it.
      for (const auto& [n, plays] : f.firstAffordable(k)) {
        x.push_back(n);
        v.push_back(&plays);
      }
      affordPanel["series"].push_back(band(c.categories[k], x, v));
    }
    plots[afford]["panels"].push_back(affordPanel);

    Json first{{"label", "first level play of the session"}, {"points", Json::array()}};
    Json whole{{"label", "whole session"}, {"points", Json::array()}};
    // Each point is a pair of hours and coins. Only the hours are rounded; the payment keeps its
    // exact value.
    for (const auto& [hours, paid] : f.offlineFirst()) first["points"].push_back(Json::array({number(hours), paid}));
    for (const auto& [hours, paid] : f.offlineWhole()) whole["points"].push_back(Json::array({number(hours), paid}));
    plots[offline]["panels"].push_back(Json{{"catalogue", c.name}, {"series", Json::array({whole, first})}});

    const EconomySummary sum = summaryOf(f);
    bool meets = true;
    Json judged = Json::array();
    // judge() reports through its return value and through meets, so meets may be read only after
    // this loop's range has been evaluated, as the summary below does.
    for (const TargetResult& r : judge(f, targets, meets))
      judged.push_back(Json{{"figure", r.target.figure.name()}, {"range", r.target.range()}, {"value", number(r.value)},
                            {"holds", r.holds}});
    Json figures = Json::object();
    // median() goes by position in figureList(), so the same i has to pick both the name and the
    // value.
    for (size_t i = 0; i < f.figureList().size(); ++i) figures[f.figureList()[i].name()] = number(f.median(i));
    summaries.push_back(Json{{"catalogue", c.name}, {"medianPlaysPerUpgrade", number(sum.medianPlaysPerUpgrade)},
                             {"medianLongestStall", number(sum.medianLongestStall)},
                             {"p90LongestStall", number(sum.p90LongestStall)}, {"meetsTargets", meets},
                             {"targets", judged}, {"figures", figures}});
    // The stall tables are built in this pass but go to a stream of their own, since they come
    // last on the page, after the plots.
    tables << "<h3>" << htmlText(c.name) << "</h3>\n<table><tr><th>players</th><th>level plays per affordable upgrade "
           << "(median)</th><th>longest stall (median)</th><th>longest stall (90th pct.)</th><th>longest stall "
           << "(max)</th><th>players stalled more than " << targets.longestStallMax
           << "</th><th>where the longest stalls begin (median level play)</th></tr>\n";
    for (int g = 0; g < f.groups(); ++g) {
      const CatalogueFigures::GroupStalls& s = f.stalls(g);
      // A group without players shows a dash for its maximum, as the stored number would mean
      // nothing there. In the last column "none" means that no stall start was recorded.
      tables << "<tr><td>" << s.players << " at " << htmlText(f.groupLabel(g)) << "</td><td>"
             << fixed(s.perUpgrade.quantile(0.5), 2) << "</td><td>" << fixed(s.longest.quantile(0.5), 0) << "</td><td>"
             << fixed(s.longest.quantile(0.9), 0) << "</td><td>"
             << (s.players ? fixed(s.longestMax, 0) : std::string("–")) << "</td><td>" << s.over << "</td><td>"
             << (s.starts.count() == 0 ? std::string("none") : fixed(s.starts.quantile(0.5), 0)) << "</td></tr>\n";
    }
    tables << "</table>\n";
    tables << "<table><tr><th>stalls of more than " << targets.longestStallMax
           << " level plays beginning at</th><th>players</th><th>longest</th></tr>\n";
    if (f.stallBuckets().empty()) tables << "<tr><td>none</td><td>0</td><td>–</td></tr>\n";
    // A bucket covers ten level plays from its key, so key 21 prints as 21–30. The pair holds the
    // number of players and then the longest stall.
    for (auto [b, e] : f.stallBuckets())
      tables << "<tr><td>level plays " << b << "–" << b + 9 << "</td><td>" << e.first << "</td><td>" << e.second
             << "</td></tr>\n";
    tables << "</table>\n";
  }

  std::ostringstream body;
  body << "<p class=\"settings\">" << htmlText(settings) << "</p>\n";
  if (approximate)
    body << "<p class=\"settings\">Percentiles over more than " << QuantileSketch::kExact
         << " players come from a sketch and are within 2% of the exact figure.</p>\n";
  body << "<h2>Targets</h2>\n<p>What the median player of each catalogue gets, against the targets of "
       << htmlText(targets.source) << " (stall figures over the first " << window << " level plays).</p>\n"
       << "<table><tr><th>figure</th><th>target</th>";
  for (const CatalogueFigures& f : catalogues) body << "<th>" << htmlText(f.catalogue().name) << "</th>";
  body << "</tr>\n";
  // The table has a row for each target and a column for each catalogue, while judge() works
  // through one catalogue at a time. The results are therefore collected first and read across
  // below.
  std::vector<std::vector<TargetResult>> verdicts;
  std::vector<bool> meetsAll;
  for (const CatalogueFigures& f : catalogues) {
    bool meets = true;
    verdicts.push_back(judge(f, targets, meets));
    meetsAll.push_back(meets);
  }
  // Target t is looked up as v[t] in each column, which relies on judge() returning one result per
  // target in the order of targets.targets.
  for (size_t t = 0; t < targets.targets.size(); ++t) {
    const EconomyTarget& target = targets.targets[t];
    body << "<tr><td>" << htmlText(target.figure.label(window)) << "</td><td>" << htmlText(target.range()) << "</td>";
    for (const auto& v : verdicts) {
      const TargetResult& r = v[t];
      // An unmeasured target gets words in place of a verdict colour. A measured value below 100
      // has two decimals and a larger one none, so 42.5 prints as 42.50 and 1234.6 as 1235.
      if (!r.measured) body << "<td>– (not measured)</td>";
      else
        body << "<td><span class=\"" << (r.holds ? "ok" : "bad") << "\">" << fixed(r.value, r.value < 100 ? 2 : 0)
             << "</span></td>";
    }
    body << "</tr>\n";
  }
  body << "<tr><td>meets the targets</td><td></td>";
  for (bool m : meetsAll)
    body << "<td>" << (m ? "<span class=\"ok\">yes</span>" : "<span class=\"bad\">no</span>") << "</td>";
  body << "</tr>\n</table>\n";
  // Each candidate against the first catalogue, figure by figure, with what other seeds would move.
  for (size_t k = 1; k < catalogues.size(); ++k) {
    body << "<h2>" << htmlText(catalogues[k].catalogue().name) << " against " << htmlText(catalogues[0].catalogue().name)
         << "</h2>\n<p>The median player of each, the difference, and the spread of the difference over "
         << CatalogueFigures::kSubsets << " subsets of the players (every " << CatalogueFigures::kSubsets
         << "th player, the same on both): a difference inside that spread is within the noise of seeds.</p>\n"
         << "<table class=\"ab\"><tr><th>figure</th><th>" << htmlText(catalogues[0].catalogue().name) << "</th><th>"
         << htmlText(catalogues[k].catalogue().name) << "</th><th>difference</th><th>change</th>"
         << "<th>spread of the difference over subsets</th></tr>\n";
    Json rows = Json::array();
    for (const FigureDifference& d : compare(catalogues[0], catalogues[k])) {
      // The baseline value decides the decimals for the whole row, so that its numbers can be
      // compared digit by digit: 80 against 120 prints as 80.00 and 120.00.
      const int digits = std::fabs(d.a) < 100 ? 2 : 0;
      // Dividing by the absolute value keeps the sign of the difference even for a negative
      // baseline: from -50 to -40 is +20%. A zero baseline has no percentage and gives NaN.
      const double change = d.a != 0 ? 100.0 * d.difference / std::fabs(d.a) : std::nan("");
      // Only the plus sign is added by hand, as printf writes the minus itself. NaN fails the
      // comparison with 0 and so gets no sign.
      body << "<tr><td>" << htmlText(d.figure.label(window)) << "</td><td>" << fixed(d.a, digits) << "</td><td>"
           << fixed(d.b, digits) << "</td><td>" << (d.difference > 0 ? "+" : "") << fixed(d.difference, digits)
           << "</td><td>" << (change > 0 ? "+" : "") << fixed(change, 0) << "%</td><td>"
           << (std::isfinite(d.spreadLo) ? fixed(d.spreadLo, digits) + " to " + fixed(d.spreadHi, digits)
                                         : std::string("– (too few players)"))
           << "</td></tr>\n";
      rows.push_back(Json{{"figure", d.figure.name()}, {"a", number(d.a)}, {"b", number(d.b)},
                          {"difference", number(d.difference)}, {"spreadLo", number(d.spreadLo)},
                          {"spreadHi", number(d.spreadHi)}});
    }
    body << "</table>\n";
    comparisons.push_back(Json{{"a", catalogues[0].catalogue().name}, {"b", catalogues[k].catalogue().name},
                               {"figures", rows}});
  }
  // One note for each plot, in the order of the plot() calls above.
  const std::string notes[] = {
      "Median and 10th–90th percentile band of each skill group, after the reward and the purchases.",
      "The height the flight was set to reach (what the reward pays), by skill group.",
      "The reward of the level play per minute of its game time, loads included; offline earnings are left out "
      "(they are plotted against time away below).",
      "For each category, the level play at which a player standing at that level first had the coins for its "
      "price: median and 10th–90th percentile over the players who got there (levels past the top of a ladder, "
      "which buy nothing, are left out).",
      std::string("What the game paid for each absence between sessions: at the first level play back, and over the "
                  "whole session (more than the first means the same absence was paid again).") +
          (sampled ? " An even sample of about a thousand players." : "")};
  for (size_t i = 0; i < plots.size(); ++i) {
    // Indexing a const Json does not create a missing key, so every key read here must have been
    // set in plot() or perPlayPanel() or with the panels above.
    const Json& p = plots[i];
    body << "<h2>" << htmlText(p["title"].get<std::string>()) << "</h2>\n<p>" << notes[i] << "</p>\n<div class=\"row\">\n";
    // The canvas id joins the plot's id and the panel's position, such as coins-0, which ties the
    // canvas to panels[0] of that plot in the data.
    for (size_t k = 0; k < p["panels"].size(); ++k)
      body << "<div class=\"panel\"><h3>" << htmlText(p["panels"][k]["catalogue"].get<std::string>())
           << "</h3><canvas id=\"" << p["id"].get<std::string>() << "-" << k << "\"></canvas></div>\n";
    body << "</div>\n";
  }
  body << "<h2>Where progress stalls</h2>\n<p>A stall is a run of level plays at which no upgrade was affordable "
       << "at the shop, over the first " << window << " level plays.</p>\n"
       << tables.str();
  Json names = Json::array();
  for (const CatalogueFigures& f : catalogues) names.push_back(f.catalogue().name);
  // Names are put in here as they are, without htmlText(), because this goes out as JSON through
  // jsonBlock() and not as HTML text.
  const Json data{{"catalogues", names}, {"plots", plots}, {"summaries", summaries}, {"comparisons", comparisons}};
  return writePage(file, economyPageTemplate(),
                   {{"<!--economy:body-->", body.str()}, {"<!--economy:data-->", jsonBlock(data.dump())},
                    {"<!--economy:chart-->", chartJs}},
                   why);
}

}  // namespace skytoss

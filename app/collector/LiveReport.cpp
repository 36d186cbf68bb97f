// skytoss live-report: the studio's page of what players did, beside what the simulator predicts.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unistd.h>

#include "app/Commands.h"
#include "app/Economy.h"
#include "app/collector/LiveReportPage.h"
#include "app/collector/TelemetryStore.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace skytoss {

namespace {

// Days since the epoch, rounded down on both sides of it. Plain division rounds towards zero and
// would put the last millisecond of 1969 on day 0; here -1 becomes -86400000 / 86400000 = -1.
int64_t dayNumber(const std::string& time) {
  int64_t ms = 0;
  sky::parseTelemetryTime(time, ms);
  return ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
}

std::string dayText(int64_t day) { return sky::telemetryTimeText(day * 86400000).substr(0, 10); }

// What the players did, gathered in one pass over the events.
struct Observed {
  // Event name to count. It includes events whose data could not be used for the other figures.
  std::map<std::string, int64_t> events;
  std::set<std::string> installs;
  std::map<std::string, int64_t> firstDay;             // install -> day of its first event
  std::map<std::string, std::set<int64_t>> activeDays;  // install -> days it played
  std::map<std::string, std::pair<int64_t, int64_t>> sessions;  // session -> first and last time (ms)
  std::map<int64_t, std::array<int64_t, 3>> funnel;     // level -> started, reached the top, hit a rock
  std::map<std::string, int64_t> coinsBySource;
  std::map<std::string, int64_t> coinsBySink;
  std::map<std::string, std::map<int64_t, int64_t>> purchases;  // category -> level -> count
  std::vector<std::pair<double, int64_t>> offline;      // hours away, coins
};

// Events may come in any order: first days and session bounds are kept as running minima and
// maxima, so nothing here relies on the store sorting them.
Observed gather(TelemetryStore& store) {
  Observed o;
  store.forEach([&](const sky::StoredEvent& e) {
    ++o.events[e.event];
    o.installs.insert(e.install);
    const int64_t day = dayNumber(e.time);
    auto [first, fresh] = o.firstDay.try_emplace(e.install, day);
    if (!fresh) first->second = std::min(first->second, day);
    o.activeDays[e.install].insert(day);
    int64_t ms = 0;
    sky::parseTelemetryTime(e.time, ms);
    // A new session starts with this time as both its first and its last, so a session of one
    // event has length 0.
    auto [s, newSession] = o.sessions.try_emplace(e.session, ms, ms);
    if (!newSession) s->second = {std::min(s->second.first, ms), std::max(s->second.second, ms)};
    // With exceptions off, text that is not JSON gives a discarded value, which is not an object.
    // Such an event has already counted towards installs, active days and sessions and adds
    // nothing below.
    const json d = json::parse(e.data, nullptr, false);
    if (!d.is_object()) return;
    // A field that is absent or not an integer reads as 0, so a level_started without a level is
    // counted under level 0.
    auto integer = [&](const char* k) { return d.contains(k) && d[k].is_number_integer() ? d[k].get<int64_t>() : 0; };
    if (e.event == "level_started") ++o.funnel[integer("level")][0];
    else if (e.event == "level_finished") ++o.funnel[integer("level")][d.value("completed", false) ? 1 : 2];
    else if (e.event == "coins_earned") o.coinsBySource[d.value("source", std::string("?"))] += integer("amount");
    else if (e.event == "purchase") {
      o.coinsBySink[d.value("category", std::string("?"))] += integer("price");
      ++o.purchases[d.value("category", std::string("?"))][integer("level")];
    } else if (e.event == "offline_payment")
      o.offline.emplace_back(d.value("hours", 0.0), integer("coins"));
  });
  return o;
}

// Sessions here are the session_start events received, not the distinct session ids that the
// length bands are built from, so the two can differ.
json summaryOf(const Observed& o) {
  json events = json::object();
  for (const auto& [name, n] : o.events) events[name] = n;
  return json{{"installs", o.installs.size()}, {"sessions", o.events.count("session_start") ? o.events.at("session_start") : 0},
              {"events", events}};
}

// The figures the page plots, observed side.
json observedFigures(const Observed& o) {
  json f;
  std::map<int64_t, int64_t> dau, newInstalls;
  // The days of an install are a set, so it adds one to a day however many events it sent. Its
  // first day is among them, so each day with new installs also appears in the list built from
  // dau.
  for (const auto& [install, days] : o.activeDays)
    for (int64_t d : days) ++dau[d];
  for (const auto& [install, d] : o.firstDay) ++newInstalls[d];
  f["days"] = json::array();
  for (const auto& [d, n] : dau) f["days"].push_back({{"day", dayText(d)}, {"active", n}, {"installs", newInstalls[d]}});
  // Retention: of those who installed on a day, the share who played again one and seven days later.
  std::map<int64_t, std::array<int64_t, 3>> cohorts;
  for (const auto& [install, d] : o.firstDay) {
    auto& c = cohorts[d];
    ++c[0];
    // gather fills firstDay and activeDays for the same installs, so at() finds an entry. An
    // install first seen on day 100 counts for day1 if it was active on day 101 and for day7 if
    // active on day 107; the days between do not matter.
    const auto& days = o.activeDays.at(install);
    if (days.count(d + 1)) ++c[1];
    if (days.count(d + 7)) ++c[2];
  }
  f["cohorts"] = json::array();
  for (const auto& [d, c] : cohorts)
    f["cohorts"].push_back({{"day", dayText(d)}, {"installs", c[0]}, {"day1", c[0] ? double(c[1]) / double(c[0]) : 0.0},
                            {"day7", c[0] ? double(c[2]) / double(c[0]) : 0.0}});
  f["funnel"] = json::array();
  for (const auto& [level, n] : o.funnel) f["funnel"].push_back({{"level", level}, {"started", n[0]}, {"top", n[1]}, {"rock", n[2]}});
  // Session length in minutes, in bands.
  const std::vector<double> bands{1, 2, 5, 10, 20, 30, 60, 1e18};
  // Each band's limit is exclusive and the first that fits wins: 90 s is 1.5 minutes and falls
  // under "< 2 min", while exactly 2 minutes falls under "< 5 min". The huge last limit catches
  // the rest, labelled "longer".
  std::vector<int64_t> counts(bands.size(), 0);
  for (const auto& [id, s] : o.sessions) {
    const double minutes = static_cast<double>(s.second - s.first) / 60000.0;
    for (size_t i = 0; i < bands.size(); ++i)
      if (minutes < bands[i]) {
        ++counts[i];
        break;
      }
  }
  f["sessionMinutes"] = json::array();
  for (size_t i = 0; i < bands.size(); ++i)
    f["sessionMinutes"].push_back({{"band", i + 1 < bands.size() ? "< " + std::to_string(int(bands[i])) + " min" : "longer"},
                                   {"sessions", counts[i]}});
  f["coinsBySource"] = o.coinsBySource;
  f["coinsBySink"] = o.coinsBySink;
  f["purchases"] = json::array();
  for (const auto& [cat, levels] : o.purchases)
    for (const auto& [level, n] : levels) f["purchases"].push_back({{"category", cat}, {"level", level}, {"count", n}});
  f["offline"] = json::array();
  for (const auto& [h, c] : o.offline) f["offline"].push_back({{"hours", h}, {"coins", c}});
  return f;
}

// The same figures from the simulator's rows.
json simulatedFigures(const std::vector<PlayRow>& rows) {
  json f;
  std::map<int64_t, std::array<int64_t, 3>> funnel;
  std::map<std::string, int64_t> sources, sinks;
  std::map<std::string, std::map<int64_t, int64_t>> purchases;
  json offline = json::array();
  for (const PlayRow& r : rows) {
    auto& n = funnel[r.level];
    // Each row is one level play and counts as started; an outcome other than top or rock adds to
    // neither result.
    ++n[0];
    if (r.outcome == "top") ++n[1];
    else if (r.outcome == "rock") ++n[2];
    sources["reward"] += r.paid;
    if (r.offline > 0) {
      sources["offline"] += r.offline;
      offline.push_back({{"hours", r.awayHours}, {"coins", r.offline}});
    }
    std::stringstream ups(r.upgrades);
    std::string item;
    // Upgrades are a list such as "a:3;b:1", giving level 3 of a and level 1 of b. Splitting at
    // the last colon lets a name contain colons itself; pieces without one, such as an empty
    // piece, are skipped.
    while (std::getline(ups, item, ';')) {
      const size_t colon = item.rfind(':');
      if (colon == std::string::npos) continue;
      ++purchases[item.substr(0, colon)][std::atoll(item.c_str() + colon + 1)];
    }
    // Spending is one sum per row, so it goes under a single sink, while the observed side splits
    // it by category.
    sinks["upgrades"] += r.spent;
  }
  f["funnel"] = json::array();
  for (const auto& [level, n] : funnel) f["funnel"].push_back({{"level", level}, {"started", n[0]}, {"top", n[1]}, {"rock", n[2]}});
  f["coinsBySource"] = sources;
  f["coinsBySink"] = sinks;
  f["purchases"] = json::array();
  for (const auto& [cat, levels] : purchases)
    for (const auto& [level, n] : levels) f["purchases"].push_back({{"category", cat}, {"level", level}, {"count", n}});
  f["offline"] = offline;
  return f;
}

// The link names the running executable, so the simulation uses this same program even when it is
// not on the PATH. If the link cannot be read, the shell looks up the bare name.
std::string selfPath() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("skytoss") : p.string();
}

// Makes one shell word. Nothing is special inside single quotes but the quote itself, so each is
// written as close, escaped quote, reopen: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int runLiveReport(const CommonOptions& common, const LiveReportOptions& options) {
  std::unique_ptr<TelemetryStore> store;
  Observed observed;
  try {
    store = TelemetryStore::open(options.store);
    observed = gather(*store);
  } catch (const TelemetryStoreError& e) {
    std::fprintf(stderr, "skytoss: the store: %s\n", e.what());
    return 1;
  }
  // Printed before the folder and the simulation are dealt with, so the summary is out even if one
  // of those fails.
  if (options.summary) std::printf("%s\n", summaryOf(observed).dump().c_str());

  std::error_code ec;
  fs::create_directories(options.out, ec);
  if (ec) {
    std::fprintf(stderr, "skytoss: cannot make '%s': %s\n", options.out.c_str(), ec.message().c_str());
    return 1;
  }
  // The simulated side: the economy simulator on the catalogue the players had, as many level plays
  // as the median install played.
  json simulated;
  std::string simulatedNote;
  if (options.simulatedPlayers > 0) {
    std::map<std::string, int64_t> plays;
    int64_t total = 0;
    for (const auto& [level, n] : observed.funnel) total += n[0];
    // Level starts divided by installs, rounded down, then held to 1 to 200: 950 starts from 40
    // installs give 23 plays per simulated player. No installs at all still gives 1.
    const int64_t perInstall = observed.installs.empty() ? 0 : total / static_cast<int64_t>(observed.installs.size());
    const int levels = static_cast<int>(std::clamp<int64_t>(perInstall, 1, 200));
    const fs::path simDir = fs::path(options.out) / "simulated";
    std::string command = quoted(selfPath()) + " economy --log-level error --players " +
                          std::to_string(options.simulatedPlayers) + " --levels " + std::to_string(levels) +
                          " --content " + quoted(common.contentDir) + " --out " + quoted(simDir.string());
    if (!options.catalogue.empty()) command += " --catalogue " + quoted(options.catalogue);
    // The simulator's output goes to a log file, which keeps it out of the summary on standard
    // output and leaves something to read when it fails.
    command += " >" + quoted((fs::path(options.out) / "simulated.log").string()) + " 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "skytoss: the simulation failed; see %s\n", (fs::path(options.out) / "simulated.log").string().c_str());
      return 1;
    }
    std::ifstream in(simDir / "levels.csv");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<PlayRow> rows;
    try {
      rows = readCsv(text.str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "skytoss: the simulation's rows: %s\n", e.what());
      return 1;
    }
    // With a candidate catalogue the simulator runs both; the players had the candidate.
    const std::string wanted = options.catalogue.empty() ? "shipped" : fs::path(options.catalogue).filename().string();
    std::vector<PlayRow> chosen;
    for (PlayRow& r : rows)
      if (r.catalogue == wanted) chosen.push_back(std::move(r));
    simulated = simulatedFigures(chosen.empty() ? rows : chosen);
    simulatedNote = std::to_string(options.simulatedPlayers) + " simulated players, " + std::to_string(levels) +
                    " level plays each, on the " + (options.catalogue.empty() ? "shipped catalogue" : "catalogue " + wanted);
  }
  std::string why;
  const fs::path page = fs::path(options.out) / "report.html";
  // With no simulated players asked for, simulated is still a null JSON value and the note is
  // empty.
  if (!writeLivePage(page.string(), summaryOf(observed), observedFigures(observed), simulated, simulatedNote,
                     SKYTOSS_CHART_JS, why)) {
    std::fprintf(stderr, "skytoss: %s\n", why.c_str());
    return 1;
  }
  // Left out with summary, so that standard output then holds only the JSON line.
  if (!options.summary) std::printf("Wrote %s\n", page.string().c_str());
  return 0;
}

}  // namespace skytoss

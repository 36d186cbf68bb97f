// `skytoss economy`: many bot players on the real game, levels.csv and report.html.
#include "app/Economy.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Commands.h"
#include "game/Game.h"
#include "platform/content/AssetStore.h"
#include "platform/core/Errors.h"
#include "platform/services/WallClock.h"
#include "progression/CatalogueCheck.h"
#include "progression/UpgradeConfigScriptableObject.h"

namespace skytoss {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCataloguePath = "catalogue/upgrades.json";

/// A temporary folder removed with what it holds.
struct WorkDir {
  fs::path path;
  WorkDir() {
    // Saves in memory when the system has a memory file system: the store syncs every write to disk.
    std::error_code ec;
    // The error code keeps a system without this folder from throwing; the answer is then false
    // and the ordinary temporary folder serves.
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "skytoss-economy-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own buffer. On failure
    // path stays empty, which runEconomy tests before it uses the folder.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  // Removal goes through an error code because an exception leaving a destructor would end the
  // program.
  ~WorkDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

/// Reads the catalogue of a content folder into a run; the problems when it is not sound.
std::vector<std::string> describeCatalogue(const std::string& name, const std::string& contentDir, CatalogueRun& run) {
  const std::string file = (fs::path(contentDir) / kCataloguePath).string();
  // The file is checked before the run is touched, so a refused catalogue leaves run as it was.
  std::vector<std::string> problems = skytoss::checkCatalogueFile(file);
  if (!problems.empty()) return problems;
  sky::AssetStore store(contentDir);
  auto catalogue = store.load<skytoss::UpgradeConfigScriptableObject>(kCataloguePath);
  run.name = name;
  run.contentDir = contentDir;
  // Names, prices and values grow in step: index k means the same category in all three, and the
  // report uses that index for the stored levels of a row as well.
  for (const skytoss::UpgradeData& c : catalogue->upgradeConfigData) {
    run.categories.push_back(c.name);
    std::vector<int> prices;
    std::vector<float> values;
    for (const skytoss::UpgradeLevelData& l : c.levels) {
      prices.push_back(l.price);
      values.push_back(l.value);
    }
    run.prices.push_back(std::move(prices));
    run.values.push_back(std::move(values));
  }
  return {};
}

// A file that cannot be opened reads as an empty string, so callers that care must test for it
// themselves.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Pads to four digits so that folder names sort in player order: 7 gives "0007". A longer number
// is kept whole, 12345 giving "12345".
std::string pad(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%04d", n);
  return b;
}

}  // namespace

int runEconomy(const CommonOptions& common, const EconomyOptions& options) {
  // Exit code 2 means the run was refused or its results could not be written; the last line of
  // runEconomy keeps 1 for a run that finished with failures or unfinished plays.
  auto refuse = [](const std::string& what) {
    std::fprintf(stderr, "skytoss economy: %s\n", what.c_str());
    return 2;
  };
  Range skill, away;
  if (std::string e = parseRange(options.skill, 0, 1, skill); !e.empty()) return refuse("--skill " + e);
  if (std::string e = parseRange(options.awayHours, 0, 24 * 365, away); !e.empty()) return refuse("--away-hours " + e);
  if (options.players < 1) return refuse("--players must be at least 1");
  if (options.levels < 1) return refuse("--levels must be at least 1");
  if (options.sessionPlays < 1) return refuse("--session-plays must be at least 1");
  const std::string chartJs = SKYTOSS_CHART_JS;
  // Tested before any play starts, so a missing library does not cost a whole simulation first.
  if (!fs::is_regular_file(chartJs))
    return refuse("the charting library '" + chartJs + "' is missing: run scripts/setup");

  registerAllTypes();
  // Offsets of the local clock must not vary with the machine: the game measures absences in local time.
  sky::WallClock::setTimeZoneRules("UTC0");
  // Lives until runEconomy returns, so every return below also removes the copied content, the row
  // files and the saves kept in it.
  WorkDir work;
  if (work.path.empty()) return refuse("cannot make a temporary folder");
  std::error_code ec;
  fs::create_directories(options.out, ec);
  if (ec) return refuse("cannot create '" + options.out + "': " + ec.message());

  // The shipped catalogue takes index 0 and a candidate, if given, index 1. Task numbers are
  // turned back into these indexes below.
  std::vector<CatalogueRun> catalogues(1);
  if (auto problems = describeCatalogue("shipped", common.contentDir, catalogues[0]); !problems.empty()) {
    for (const std::string& p : problems)
      std::fprintf(stderr, "skytoss economy: the shipped catalogue is refused: %s\n", p.c_str());
    return 2;
  }
  if (!options.catalogue.empty()) {
    const std::vector<std::string> problems = skytoss::checkCatalogueFile(options.catalogue);
    if (!problems.empty()) {
      for (const std::string& p : problems)
        std::fprintf(stderr, "skytoss economy: catalogue '%s' is refused: %s\n", options.catalogue.c_str(), p.c_str());
      return 2;
    }
    // The same content with the candidate catalogue in place of the shipped one.
    const fs::path content = work.path / "content";
    fs::copy(common.contentDir, content, fs::copy_options::recursive, ec);
    // Skipped when the folder copy failed, so ec still holds the first error for the message.
    if (!ec) fs::copy_file(options.catalogue, content / kCataloguePath, fs::copy_options::overwrite_existing, ec);
    if (ec) return refuse("cannot prepare the candidate content: " + ec.message());
    CatalogueRun candidate;
    std::string name = fs::path(options.catalogue).stem().string();
    // Rows and save folders are told apart by the catalogue's name. Two runs called "shipped"
    // would share their folders and mix their rows in the report.
    if (name == "shipped") name = "candidate";
    if (auto p = describeCatalogue(name, content.string(), candidate); !p.empty()) return refuse(p.front());
    catalogues.push_back(std::move(candidate));
  }

  const SimulationPlan plan =
      planPlayers(options.players, options.levels, options.sessionPlays, skill, away, common.seed);
  const int players = options.players;
  // Task t plays player t % players on catalogue t / players. With 100 players, task 130 is the
  // player at index 30 on the candidate.
  const int tasks = players * static_cast<int>(catalogues.size());
  // hardware_concurrency may return 0 when the number is not known, hence the floor of one
  // process.
  const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const fs::path fragments = work.path / "rows";
  fs::create_directories(fragments, ec);
  const fs::path saves = options.keepSaves ? fs::path(options.out) / "saves" : work.path / "saves";
  // Saves kept by an earlier run into the same output folder go first, so the folder holds this
  // run's players alone.
  if (options.keepSaves) fs::remove_all(saves, ec);

  const auto start = std::chrono::steady_clock::now();
  const int64_t totalPlays = static_cast<int64_t>(tasks) * options.levels;
  // The work runs in other processes, whose memory this one does not see. Each task therefore
  // leaves its rows in a file named after its number, and the loop further down collects them.
  std::vector<std::string> failures = runInWorkers(tasks, jobs, totalPlays, [&](int task, const auto& playDone) {
    const CatalogueRun& c = catalogues[static_cast<size_t>(task / players)];
    const PlayerPlan& p = plan.players[static_cast<size_t>(task % players)];
    const fs::path dataDir = saves / (c.name + "-player-" + pad(p.index));
    const std::vector<PlayRow> rows = simulatePlayer(c, p, plan, dataDir.string(), playDone);
    std::ofstream out(fragments / (std::to_string(task) + ".csv"), std::ios::binary);
    for (const PlayRow& r : rows) out << csvLine(r) << '\n';
    // Saves go as soon as their player is done, which bounds the space in use; the work folder may
    // sit in memory.
    if (!options.keepSaves) {
      std::error_code e;
      fs::remove_all(dataDir, e);
    }
    return static_cast<bool>(out);
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Rows in task order, whichever worker played them: the file depends only on the seed.
  std::string csv = std::string(csvHeader()) + "\n";
  for (int t = 0; t < tasks; ++t) {
    const fs::path f = fragments / (std::to_string(t) + ".csv");
    // A task without a file is recorded as a failure, and readFile then adds nothing for it, so
    // the rows of the other players still reach the report.
    if (!fs::exists(f)) failures.push_back("player " + std::to_string(t % players + 1) + " on " +
                                           catalogues[static_cast<size_t>(t / players)].name + " left no rows");
    csv += readFile(f);
  }
  const fs::path csvFile = fs::path(options.out) / "levels.csv";
  {
    std::ofstream out(csvFile, std::ios::binary);
    out << csv;
    if (!out) return refuse("cannot write '" + csvFile.string() + "'");
  }
  // The report works on the text just written, read back, so its figures rest on the same rounded
  // values that levels.csv holds.
  const std::vector<PlayRow> rows = readCsv(csv);
  int unfinished = 0, errors = 0;
  for (const PlayRow& r : rows) {
    // A prefix test, because the reason follows the word in the same field.
    if (r.outcome.rfind("unfinished", 0) == 0) ++unfinished;
    errors += r.errors;
  }

  std::ostringstream settings;
  settings << options.players << " players × " << options.levels << " level plays on each catalogue, skill "
           << options.skill << ", " << options.sessionPlays << " level plays a session, " << options.awayHours
           << " hours away between sessions, seed " << common.seed
           << ". Policy: before each tap the player buys one upgrade it can afford: strength first, else the "
              "cheapest other, never a level that changes nothing.";
  const EconomyTargets targets;
  std::string why;
  if (!writeReport(options.out, catalogues, rows, plan, settings.str(), chartJs, targets, why))
    return refuse(why);

  std::printf("%lld level plays in %.1f s (%.0f a second) on %d processes; %d unfinished, %d logged errors.\n",
              static_cast<long long>(rows.size()), seconds, seconds > 0 ? static_cast<double>(rows.size()) / seconds : 0.0,
              std::min(jobs, tasks), unfinished, errors);
  for (const CatalogueRun& c : catalogues) {
    const EconomySummary s = summarise(c, rows, targets);
    std::printf("%s: over the first %d level plays the median player affords an upgrade every %.2f level plays; "
                "longest stall %.0f (median player), %.0f (90th percentile).\n",
                c.name.c_str(), std::min(targets.window, options.levels), s.medianPlaysPerUpgrade,
                s.medianLongestStall, s.p90LongestStall);
  }
  std::printf("Wrote %s and %s.\n", csvFile.string().c_str(), (fs::path(options.out) / "report.html").string().c_str());
  for (const std::string& f : failures) std::fprintf(stderr, "skytoss economy: %s\n", f.c_str());
  // Logged errors are printed in the summary but do not change the exit code by themselves.
  return failures.empty() && unfinished == 0 ? 0 : 1;
}

}  // namespace skytoss

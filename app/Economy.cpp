// `skytoss economy`: many bot players on the real game, levels.csv and report.html.
#include "app/Economy.h"

#include "app/EconomyOutput.h"
#include "app/EconomyReport.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <climits>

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

// The owner's process id must follow this prefix directly, because sweep reads it from there.
constexpr const char* kWorkPrefix = "skytoss-economy-";

/// A temporary folder removed with what it holds. Its name carries the owner's process id, so a later
/// run removes what a run killed outright left behind.
struct WorkDir {
  fs::path path;
  WorkDir() {
    // Saves in memory when the system has a memory file system: the store syncs every write to disk.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    sweep(base);
    std::string pattern = (base / (kWorkPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place and creates the folder for its owner alone. On failure
    // `path` stays empty, which runEconomy tests and the destructor takes as nothing to remove.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~WorkDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  static void sweep(const fs::path& base) {
    std::error_code ec;
    // The stepping reports through `ec` as well, so a folder that cannot be listed ends the sweep
    // quietly instead of failing the run.
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(kWorkPrefix, 0) != 0) continue;
      // strtol stops at the first character that is not a digit: "skytoss-economy-4242-aB3xYz"
      // gives 4242. A name without digits there gives 0 and is skipped below.
      const long pid = std::strtol(name.c_str() + std::strlen(kWorkPrefix), nullptr, 10);
      struct stat st {};
      // Zero and negative ids must not reach kill, where they address process groups. Folders of
      // other users are left alone.
      if (pid <= 0 || stat(it->path().c_str(), &st) != 0 || st.st_uid != getuid()) continue;
      // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means it
      // is gone; a refusal for lack of permission means it is still running, so its folder stays.
      if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
        std::error_code e;
        fs::remove_all(it->path(), e);
      }
    }
  }
};

// Set by the handler and polled by the rounds of runEconomy; runInWorkers gets its address. The
// handler does nothing else, since little more is allowed inside a signal handler.
volatile int gStop = 0;
void onStopSignal(int) { gStop = 1; }

/// Stops the run on an interrupt, a hang-up or a termination, so it ends by its own clean-up.
struct StopSignals {
  struct sigaction old[3] {};
  static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
  StopSignals() {
    // Cleared first, so a stop from an earlier run in the same process does not end this one. The
    // previous handlers go into `old` for the destructor to put back.
    gStop = 0;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &old[i]);
  }
  ~StopSignals() {
    for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &old[i], nullptr);
  }
};

/// "K/N" with 1 <= K <= N; an empty string, or what is wrong in words.
std::string parseShard(const std::string& text, int& index, int& count) {
  // Without a shard the whole run is part 1 of 1, so the callers need no special case.
  index = count = 1;
  if (text.empty()) return "";
  const size_t slash = text.find('/');
  auto whole = [](const std::string& s, int& v) {
    // Nine digits at most keep stoi within an int (999999999 is below 2147483647), so it cannot
    // throw. Signs and spaces are rejected too.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoi(s);
    return true;
  };
  // "3/8" splits into "3" and "8". "3/8/2" leaves "8/2" after the first slash, which fails the
  // digit test.
  if (slash == std::string::npos || !whole(text.substr(0, slash), index) || !whole(text.substr(slash + 1), count))
    return "'" + text + "' is not K/N (part K of N, both whole numbers)";
  if (count < 1) return "'" + text + "': N must be at least 1";
  if (index < 1 || index > count) return "'" + text + "': K must be from 1 to " + std::to_string(count);
  return "";
}

/// Reads the catalogue of a content folder into a run; the problems when it is not sound.
std::vector<std::string> describeCatalogue(const std::string& name, const std::string& contentDir, CatalogueRun& run) {
  const std::string file = (fs::path(contentDir) / kCataloguePath).string();
  // `run` is filled only after the file has passed the check, so a refused catalogue leaves it
  // untouched.
  std::vector<std::string> problems = skytoss::checkCatalogueFile(file);
  if (!problems.empty()) return problems;
  sky::AssetStore store(contentDir);
  auto catalogue = store.load<skytoss::UpgradeConfigScriptableObject>(kCataloguePath);
  run.name = name;
  run.contentDir = contentDir;
  // Names, prices and values stay parallel: the same position means the same category in all
  // three, and then the same level within prices and values.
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

std::string pad(int n) {
  char b[16];
  // Four digits is a minimum width, not a limit: 7 gives "0007" and 12345 stays "12345".
  std::snprintf(b, sizeof b, "%04d", n);
  return b;
}

/// Refuses with one line; the exit code of a refusal.
int refuse(const std::string& what) {
  std::fprintf(stderr, "skytoss economy: %s\n", what.c_str());
  // 2 tells a refused run from one that was played with failures (1) or interrupted (130).
  return 2;
}

// A row of levels.csv is about this long; the estimate of the disk a run needs rests on it.
constexpr int64_t kRowBytes = 170;
// Save folders kept at most: each is a database and an analytics file.
constexpr int kMaxKeptSaves = 10000;

std::string gigabytes(double bytes) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f GB", bytes / 1e9);
  return b;
}

// The name carries only the task number, so a finished block can be reused only while the
// catalogues and the block size, which fix what a number means, stay the same.
fs::path blockFile(const fs::path& partial, int task) { return partial / "blocks" / (std::to_string(task) + ".csv"); }

}  // namespace

bool economyTargets(const std::string& file, const std::string& contentDir, EconomyTargets& out, std::string& why) {
  if (!file.empty()) return readTargets(file, out, why);
  const fs::path shipped = fs::path(contentDir) / "catalogue" / "targets.txt";
  std::error_code ec;
  // A shipped file that exists is not replaced by the built-in targets when reading it fails; the
  // failure is passed on.
  if (fs::is_regular_file(shipped, ec)) return readTargets(shipped.string(), out, why);
  out = defaultTargets();
  return true;
}

// Plays the players in blocks, each written to its own file by a worker, then joins the blocks in
// order into levels.csv and the report. One task is one block on one catalogue. The block files
// are the only record of progress: they decide what a resume skips, what a second round plays
// again and whether the run is complete. Options are checked before any folder is made.
int runEconomy(const CommonOptions& common, const EconomyOptions& options) {
  Range skill, away;
  if (std::string e = parseRange(options.skill, 0, 1, skill); !e.empty()) return refuse("--skill " + e);
  if (std::string e = parseRange(options.awayHours, 0, 24 * 365, away); !e.empty()) return refuse("--away-hours " + e);
  if (options.players < 1) return refuse("--players must be at least 1");
  if (options.levels < 1) return refuse("--levels must be at least 1");
  if (options.sessionPlays < 1) return refuse("--session-plays must be at least 1");
  int shardIndex = 1, shardCount = 1;
  if (std::string e = parseShard(options.shard, shardIndex, shardCount); !e.empty()) return refuse("--shard " + e);
  // Half the range of an int leaves room for the sums that round up below, such as the player
  // count plus the block size.
  if (options.players > INT_MAX / 2)
    return refuse("--players " + std::to_string(options.players) + " is more than this program counts (" +
                  std::to_string(INT_MAX / 2) + ")");
  const int shardSize = shardPlayers(options.players, shardIndex, shardCount);
  if (options.keepSaves && shardSize > kMaxKeptSaves)
    return refuse("--keep-saves keeps a save folder for each of " + std::to_string(shardSize) +
                  " players; it keeps at most " + std::to_string(kMaxKeptSaves));
  EconomyTargets targets;
  if (std::string why; !economyTargets(options.targets, common.contentDir, targets, why)) return refuse("--targets: " + why);
  const std::string chartJs = SKYTOSS_CHART_JS;
  // Checked now because the report is written last, and a missing library would otherwise show
  // only after all the play.
  if (!fs::is_regular_file(chartJs))
    return refuse("the charting library '" + chartJs + "' is missing: run scripts/setup");

  registerAllTypes();
  // Offsets of the local clock must not vary with the machine: the game measures absences in local time.
  sky::WallClock::setTimeZoneRules("UTC0");
  const std::string content = contentHash(common.contentDir);
  // Stops before a temporary or output folder is made, though after the options have been checked.
  if (options.identity) {
    std::printf("%s\n", EconomyJson{{"build", buildId()}, {"content", content}}.dump().c_str());
    return 0;
  }
  WorkDir work;
  if (work.path.empty()) return refuse("cannot make a temporary folder");
  std::error_code ec;
  const fs::path out = fs::path(options.out).lexically_normal();
  fs::create_directories(out, ec);
  if (ec) return refuse("cannot create '" + options.out + "': " + ec.message());

  // The shipped catalogue is entry 0 and a candidate entry 1; `hashes` keeps the same order. Task
  // numbers are turned into these positions by division.
  std::vector<CatalogueRun> catalogues(1);
  std::vector<std::string> hashes;
  if (auto problems = describeCatalogue("shipped", common.contentDir, catalogues[0]); !problems.empty()) {
    for (const std::string& p : problems)
      std::fprintf(stderr, "skytoss economy: the shipped catalogue is refused: %s\n", p.c_str());
    return 2;
  }
  hashes.push_back(fileHash((fs::path(common.contentDir) / kCataloguePath).string()));
  if (!options.catalogue.empty()) {
    const std::vector<std::string> problems = skytoss::checkCatalogueFile(options.catalogue);
    if (!problems.empty()) {
      for (const std::string& p : problems)
        std::fprintf(stderr, "skytoss economy: catalogue '%s' is refused: %s\n", options.catalogue.c_str(), p.c_str());
      return 2;
    }
    // The same content with the candidate catalogue in place of the shipped one.
    const fs::path candidateContent = work.path / "content";
    // A run names a content folder, not a catalogue file, so the candidate needs a full copy
    // around it. The copy lives in the temporary folder and goes with it.
    fs::copy(common.contentDir, candidateContent, fs::copy_options::recursive, ec);
    if (!ec) fs::copy_file(options.catalogue, candidateContent / kCataloguePath, fs::copy_options::overwrite_existing, ec);
    if (ec) return refuse("cannot prepare the candidate content: " + ec.message());
    CatalogueRun candidate;
    std::string name = fs::path(options.catalogue).stem().string();
    // The catalogue's name is part of each save folder's name, so two catalogues called "shipped"
    // would share their players' saves.
    if (name == "shipped") name = "candidate";
    if (auto p = describeCatalogue(name, candidateContent.string(), candidate); !p.empty()) return refuse(p.front());
    catalogues.push_back(std::move(candidate));
    hashes.push_back(fileHash(options.catalogue));
  }

  SimulationPlan plan;
  plan.players = options.players;
  plan.levels = options.levels;
  plan.sessionPlays = options.sessionPlays;
  plan.skill = skill;
  plan.awayHours = away;
  plan.seed = common.seed;
  RunManifest manifest;
  manifest.identity = runIdentity(catalogues, hashes, plan, options.skill, options.awayHours, content);
  manifest.shardIndex = shardIndex;
  manifest.shardCount = shardCount;
  // The number of workers is not part of the run's identity, so an interrupted run can be resumed
  // with a different --jobs.
  const int jobs = options.jobs > 0 ? options.jobs : usableCpus();

  // The run grows in OUT/.partial, block by finished block, and moves into OUT whole at the end.
  const fs::path partial = out / ".partial";
  if (options.resume && fs::exists(partial / "run.json", ec)) {
    RunManifest before;
    std::string why;
    if (!RunManifest::read(partial / "run.json", before, why)) return refuse("cannot resume '" + out.string() + "': " + why);
    if (std::string d = identityDifference(manifest.identity, before.identity); !d.empty())
      return refuse("cannot resume '" + out.string() + "': the unfinished run there has " + d);
    if (before.shardIndex != shardIndex || before.shardCount != shardCount)
      return refuse("cannot resume '" + out.string() + "': the unfinished run there is shard " +
                    std::to_string(before.shardIndex) + "/" + std::to_string(before.shardCount));
    // The old block size has to be kept. With 4 players a block, block 3 starts at the 13th
    // player; with 5 it would start at the 16th, and the finished files would no longer fit their
    // numbers.
    manifest.blockPlayers = before.blockPlayers;
  } else {
    if (options.resume) std::printf("Nothing to resume in '%s': starting the run.\n", out.string().c_str());
    // Starting without --resume throws away any unfinished run in this folder, its finished blocks
    // included.
    fs::remove_all(partial, ec);
  }
  // Blocks small enough to spread over the workers, large enough to keep the files few.
  if (manifest.blockPlayers < 1)
    manifest.blockPlayers = std::clamp((shardSize + jobs * 4 - 1) / std::max(1, jobs * 4), 1, 50);
  const int blockPlayers = manifest.blockPlayers;
  // Rounded up so a remainder gets its own block: 103 players at 4 a block make 26 blocks.
  const int blocks = (shardSize + blockPlayers - 1) / blockPlayers;
  // The blocks of one catalogue come after those of the other: with 26 blocks, task 27 is
  // catalogue 27 / 26 = 1 and block 27 % 26 = 1.
  const int tasks = blocks * static_cast<int>(catalogues.size());
  fs::create_directories(partial / "blocks", ec);
  if (ec) return refuse("cannot create '" + (partial / "blocks").string() + "': " + ec.message());
  // Written before any block is played, because a resume starts from this file.
  if (std::string why; !manifest.write(partial / "run.json", why)) return refuse(why);
  std::vector<int> todo;
  int kept = 0;
  for (int t = 0; t < tasks; ++t) {
    // A .part file is a block cut off in mid-write, so it is dropped and played from the start. A
    // file under the final name is complete, since it gets that name only after its last row.
    fs::remove(blockFile(partial, t).string() + ".part", ec);
    if (fs::exists(blockFile(partial, t), ec)) ++kept;
    else todo.push_back(t);
  }
  if (options.resume && kept > 0) std::printf("Resuming: %d of %d blocks of players already finished.\n", kept, tasks);
  auto playersIn = [&](int task) {
    const int b = task % blocks;
    // The last block takes the remainder: with 103 players at 4 a block, block 25 holds min(4, 103
    // - 100) = 3.
    return std::min(blockPlayers, shardSize - b * blockPlayers);
  };
  int64_t todoPlayers = 0;
  for (int t : todo) todoPlayers += playersIn(t);

  // The rows wait as blocks and then go into levels.csv: about twice their size at the peak.
  const double need = 2.0 * static_cast<double>(todoPlayers + static_cast<int64_t>(kept) * blockPlayers) *
                      options.levels * kRowBytes;
  struct statvfs disk {};
  // When the file system cannot be asked, the run goes ahead without this check. f_bavail counts
  // the blocks open to ordinary users, in units of f_frsize.
  if (statvfs(partial.c_str(), &disk) == 0) {
    const double free = static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize);
    if (need > free) {
      // Finished blocks from an earlier run survive the refusal, so they can still be resumed once
      // there is space.
      if (kept == 0) fs::remove_all(partial, ec);
      return refuse("the rows of this run need about " + gigabytes(need) + " on disk and '" + out.string() +
                    "' has " + gigabytes(free) + " free: split the run with --shard K/N over machines, or free space");
    }
  }

  // Saves to be kept sit beside the rows in .partial; the others go to the temporary folder and
  // are removed with it at the latest.
  const fs::path saves = options.keepSaves ? partial / "saves" : work.path / "saves";
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> failures;
  {
    // The handlers are in place only while players are played. After this scope an interrupt has
    // its former effect again.
    StopSignals signals;
    // Plays one block into a .part file and renames it when complete. A failure at any point
    // leaves no file under the final name, which is how the rounds below notice it.
    auto work = [&](int task, const std::function<void()>& playDone) {
      const CatalogueRun& c = catalogues[static_cast<size_t>(task / blocks)];
      const int b = task % blocks;
      const fs::path file = blockFile(partial, task);
      const std::string part = file.string() + ".part";
      std::ofstream rows(part, std::ios::binary | std::ios::trunc);
      for (int j = b * blockPlayers; j < b * blockPlayers + playersIn(task); ++j) {
        // Players are dealt out in turn, not in runs: shard 2 of 3 plays numbers 2, 5, 8 and so
        // on, so the shards together cover each number once.
        const PlayerPlan p = planPlayer(plan, shardIndex + j * shardCount);
        const fs::path dataDir = saves / (c.name + "-player-" + pad(p.index));
        for (const PlayRow& r : simulatePlayer(c, p, plan, dataDir.string(), playDone)) rows << csvLine(r) << '\n';
        // Removed player by player, so the space used follows the players being played at the
        // moment and not the size of the run.
        if (!options.keepSaves) {
          std::error_code e;
          fs::remove_all(dataDir, e);
        }
      }
      // Closed before the stream is tested, because a full disk may show only when the last
      // buffered rows are written.
      rows.close();
      std::error_code e;
      if (rows) fs::rename(part, file, e);
      return rows && !e;
    };
    // A worker that died leaves its blocks unfinished: they are played once more.
    for (int round = 0; round < 2 && !todo.empty() && !gStop; ++round) {
      int64_t plays = 0;
      for (int t : todo) plays += static_cast<int64_t>(playersIn(t)) * options.levels;
      std::vector<std::string> f = runInWorkers(todo, jobs, plays, work, &gStop);
      // The files decide what is left, not the workers' messages, since a worker that died may
      // have reported nothing about its block.
      std::vector<int> left;
      for (int t : todo)
        if (!fs::exists(blockFile(partial, t), ec)) left.push_back(t);
      if (!left.empty() && !gStop)
        for (const std::string& m : f)
          std::fprintf(stderr, "skytoss economy: %s%s\n", m.c_str(), round == 0 ? "; playing its players again" : "");
      // Messages are held for the end only when every block got finished all the same; they still
      // make the exit code 1. Those printed above are not kept, so a second round that succeeds
      // clears the first.
      if (left.empty()) failures.insert(failures.end(), f.begin(), f.end());
      todo = left;
    }
  }
  for (int t = 0; t < tasks; ++t) fs::remove(blockFile(partial, t).string() + ".part", ec);
  // An interrupt ends the run here even if the last block was just finished; a resume then has
  // nothing to play and goes straight to the output.
  if (gStop || !todo.empty()) {
    std::fprintf(stderr,
                 "skytoss economy: %s: %d of %d blocks of players are finished and kept in '%s'; nothing was "
                 "written to '%s'. Run the same command with --resume to continue.\n",
                 gStop ? "interrupted" : "some players could not be played", tasks - static_cast<int>(todo.size()),
                 tasks, partial.string().c_str(), out.string().c_str());
    // 130 is the shell's convention for a program stopped by SIGINT: 128 + 2.
    return gStop ? 130 : 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Rows in player order, whichever worker played them: the file depends only on the seed.
  RunOutput output(catalogues, RunShape{plan.players, plan.levels, plan.skill}, targets);
  std::string why;
  if (!output.open(partial / "levels.csv", why)) return refuse(why);
  std::string line;
  for (int t = 0; t < tasks; ++t) {
    std::ifstream in(blockFile(partial, t), std::ios::binary);
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      PlayRow row;
      // A row is added only after it parsed, and either step explains itself in `why`. One bad row
      // refuses the whole output, while the blocks stay in .partial.
      if (!parseCsvLine(line, row, why) || !output.add(line, std::move(row), why))
        return refuse("block " + blockFile(partial, t).string() + " line " + std::to_string(n) + " " + why);
    }
    // An empty file passes for a finished block in the rounds above, so it is caught here. The
    // report is still written, but the exit code becomes 1.
    if (n == 0 && playersIn(t) > 0)
      failures.push_back("a block of players on " + catalogues[static_cast<size_t>(t / blocks)].name + " left no rows");
  }
  if (!output.finish(why)) return refuse(why);
  // Removed only once levels.csv is complete; until then a failure leaves the blocks for --resume.
  fs::remove_all(partial / "blocks", ec);
  std::string settings = settingsText(manifest.identity);
  if (shardCount > 1)
    settings += " This is part " + std::to_string(shardIndex) + " of " + std::to_string(shardCount) + " of the run (" +
                std::to_string(shardSize) + " players).";
  if (!writeReport((partial / "report.html").string(), output.figures(), settings, chartJs, targets, why))
    return refuse(why);
  manifest.completeWith(output);
  if (!manifest.write(partial / "run.json", why)) return refuse(why);
  // Comes last, so the output folder gets none of the new files until all of them have been
  // written.
  if (!publish(partial, out, why)) return refuse(why);

  // No more processes than tasks are counted: 3 tasks with 8 jobs are reported as 3.
  const int processes = std::max(1, std::min(jobs, tasks));
  std::printf("%lld level plays in %.1f s (%.0f a second) on %d process%s; %lld unfinished, %lld logged errors.\n",
              static_cast<long long>(output.rows()), seconds,
              seconds > 0 ? static_cast<double>(output.rows()) / seconds : 0.0, processes, processes == 1 ? "" : "es",
              static_cast<long long>(output.unfinished()), static_cast<long long>(output.errors()));
  printSummary(output.figures(), targets);
  std::printf("Wrote %s and %s.\n", (out / "levels.csv").string().c_str(), (out / "report.html").string().c_str());
  for (const std::string& f : failures) std::fprintf(stderr, "skytoss economy: %s\n", f.c_str());
  // Success needs both: no failure noted on the way, and no level play left unfinished.
  return failures.empty() && output.unfinished() == 0 ? 0 : 1;
}

}  // namespace skytoss

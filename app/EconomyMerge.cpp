// `skytoss economy merge`: the shards of one run, checked to be its parts and whole, into its CSV and report.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "app/Commands.h"
#include "app/Economy.h"
#include "app/EconomyOutput.h"
#include "app/EconomyReport.h"

namespace skytoss {

namespace fs = std::filesystem;

namespace {

// Joins the part folders of one economy run into a single result folder. It first reads the
// run.json of each part and refuses unless they describe the same run and fill each part number
// once. Then it walks catalogues and players in order, taking rows from one ShardReader per part
// into a RunOutput, which writes the CSV and gathers the figures. The results are built in a
// ".partial" folder inside the target and moved into place by publish once the row counts agree.
// The exit code is 2 for a refusal, 1 when the merged run holds unfinished level plays, else 0.
int refuse(const std::string& what) {
  std::fprintf(stderr, "skytoss economy merge: %s\n", what.c_str());
  return 2;
}

/// One shard's levels.csv, read a row ahead.
struct ShardReader {
  std::string name;
  std::ifstream in;
  std::string line;
  PlayRow row;
  // True while `line` and `row` hold a parsed row not yet taken. When false, an empty `error`
  // means the end of the file and a filled one a malformed line, so callers look at both.
  bool has = false;
  int lineNumber = 0;
  std::string error;
  void next() {
    has = false;
    if (!std::getline(in, line)) return;
    ++lineNumber;
    if (!parseCsvLine(line, row, error)) {
      error = name + "/levels.csv line " + std::to_string(lineNumber) + " " + error;
      return;
    }
    has = true;
  }
};

}  // namespace

int runEconomyMerge(const CommonOptions& common, const EconomyMergeOptions& options) {
  // The first folder is the reference for the checks below, so an empty list has to stop here.
  if (options.shards.empty()) return refuse("name the shards' folders");
  EconomyTargets targets;
  if (std::string why; !economyTargets(options.targets, common.contentDir, targets, why)) return refuse("--targets: " + why);
  std::vector<RunManifest> manifests(options.shards.size());
  for (size_t i = 0; i < options.shards.size(); ++i) {
    std::string why;
    if (!RunManifest::read(fs::path(options.shards[i]) / "run.json", manifests[i], why))
      return refuse("'" + options.shards[i] + "' " + why);
    if (!manifests[i].complete) return refuse("'" + options.shards[i] + "' holds a run that did not finish");
  }
  // Parts of one run: the same build, content, catalogues and options, each part once, none missing.
  const RunManifest& first = manifests.front();
  const int count = first.shardCount;
  // Index is the part number less one, value the position in options.shards, -1 while unclaimed.
  // Folders may come in any order: parts given as 3, 1, 2 end up as {1, 2, 0}.
  std::vector<int> shardOf(static_cast<size_t>(count), -1);
  for (size_t i = 0; i < manifests.size(); ++i) {
    const RunManifest& m = manifests[i];
    if (std::string d = identityDifference(first.identity, m.identity); !d.empty())
      return refuse("'" + options.shards[i] + "' is not part of the run of '" + options.shards[0] + "': it has " + d);
    // The part count is not in the identity: one run cut into 3 and cut into 4 has equal
    // identities but deals its players out differently.
    if (m.shardCount != count)
      return refuse("'" + options.shards[i] + "' is part " + std::to_string(m.shardIndex) + " of " +
                    std::to_string(m.shardCount) + ", '" + options.shards[0] + "' part " +
                    std::to_string(first.shardIndex) + " of " + std::to_string(count));
    int& slot = shardOf[static_cast<size_t>(m.shardIndex - 1)];
    if (slot >= 0)
      return refuse("'" + options.shards[i] + "' and '" + options.shards[static_cast<size_t>(slot)] +
                    "' are both part " + std::to_string(m.shardIndex) + " of " + std::to_string(count));
    slot = static_cast<int>(i);
  }
  std::vector<std::string> missing;
  for (int k = 0; k < count; ++k)
    if (shardOf[static_cast<size_t>(k)] < 0) missing.push_back(std::to_string(k + 1) + "/" + std::to_string(count));
  if (!missing.empty()) {
    std::string list;
    for (const std::string& m : missing) list += (list.empty() ? "" : ", ") + m;
    return refuse("the run is not whole: part" + std::string(missing.size() > 1 ? "s " : " ") + list +
                  " missing; nothing was written");
  }

  // Parts interleave player by player, so every part's levels.csv is open at once.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    if (files.rlim_cur < files.rlim_max) {
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
      // Read back because setrlimit may refuse; the check below then works with the limit really
      // in force.
      getrlimit(RLIMIT_NOFILE, &files);
    }
    // Keeps 64 descriptors over for the output files, the standard streams and libraries: with a
    // limit of 1024, 960 parts pass and 961 are refused.
    if (files.rlim_cur != RLIM_INFINITY && static_cast<rlim_t>(count) + 64 > files.rlim_cur)
      return refuse("a merge reads all " + std::to_string(count) + " parts at once and this process may open " +
                    std::to_string(files.rlim_cur) + " files: run the run in fewer parts, or raise 'ulimit -n'");
  }

  const std::vector<CatalogueRun> catalogues = cataloguesOf(first.identity);
  const SimulationPlan plan = planOf(first.identity);
  std::vector<std::unique_ptr<ShardReader>> readers;
  for (int k = 0; k < count; ++k) {
    auto r = std::make_unique<ShardReader>();
    // readers[k] holds part k + 1 whatever the order of the arguments; the player loop picks its
    // reader by that position.
    r->name = options.shards[static_cast<size_t>(shardOf[static_cast<size_t>(k)])];
    r->in.open(fs::path(r->name) / "levels.csv", std::ios::binary);
    std::string header;
    if (!std::getline(r->in, header) || header != csvHeader())
      return refuse("'" + r->name + "/levels.csv' is missing or is not a levels.csv of this program");
    r->lineNumber = 1;
    // Loads the first row now, because the merge loop looks at a row before it takes it. A part
    // with only a header is fine: with more parts than players some have none.
    r->next();
    if (!r->error.empty()) return refuse(r->error);
    readers.push_back(std::move(r));
  }

  std::error_code ec;
  const fs::path out = fs::path(options.out).lexically_normal();
  const fs::path partial = out / ".partial";
  fs::remove_all(partial, ec);
  fs::create_directories(partial, ec);
  if (ec) return refuse("cannot create '" + partial.string() + "': " + ec.message());
  // Once the partial folder exists, failures go through here so that it is removed again.
  auto fail = [&](const std::string& what) {
    std::error_code e;
    fs::remove_all(partial, e);
    return refuse(what + "; nothing was written");
  };
  RunOutput output(catalogues, RunShape{plan.players, plan.levels, plan.skill}, targets);
  std::string why;
  if (!output.open(partial / "levels.csv", why)) return fail(why);
  // Players in the order of one run: catalogue by catalogue, player K from part (K-1) mod N + 1.
  for (const CatalogueRun& c : catalogues)
    for (int p = 1; p <= plan.players; ++p) {
      // With 3 parts, player 5 gives (5 - 1) % 3 = 1, the reader of part 2, which holds players 2,
      // 5, 8 and so on.
      ShardReader& r = *readers[static_cast<size_t>((p - 1) % count)];
      int rows = 0, lastPlay = 0;
      bool stopped = false;
      while (r.has && r.row.catalogue == c.name && r.row.player == p) {
        lastPlay = r.row.play;
        stopped = r.row.outcome.rfind("unfinished", 0) == 0;
        // Passes the line as read, so the merged CSV repeats the part's text instead of formatting
        // the row again.
        if (!output.add(r.line, r.row, why)) return fail(why);
        ++rows;
        r.next();
        if (!r.error.empty()) return fail(r.error);
      }
      if (rows == 0)
        return fail("'" + r.name + "' has no rows of player " + std::to_string(p) + " on " + c.name +
                    (r.has ? " (its next row is of player " + std::to_string(r.row.player) + " on " + r.row.catalogue + ")"
                           : " (its levels.csv ends early)"));
      // A player plays every level play, unless one could not be finished.
      if (lastPlay != plan.levels && !stopped)
        return fail("'" + r.name + "' has player " + std::to_string(p) + " on " + c.name + " end at level play " +
                    std::to_string(lastPlay) + " of " + std::to_string(plan.levels));
    }
  for (const auto& r : readers)
    if (r->has)
      return fail("'" + r->name + "/levels.csv' line " + std::to_string(r->lineNumber) +
                  " is a row of no player of the run");
  if (!output.finish(why)) return fail(why);
  // The loop above checks just the last level play of a player, so a line lost from the middle
  // shows up here, as a total below that of the run.json files.
  int64_t rows = 0;
  for (const RunManifest& m : manifests) rows += m.rows;
  if (rows != output.rows())
    return fail("the shards' run.json files count " + std::to_string(rows) + " rows, their levels.csv files " +
                std::to_string(output.rows()));

  if (!writeReport((partial / "report.html").string(), output.figures(), settingsText(first.identity), SKYTOSS_CHART_JS,
                   targets, why))
    return fail(why);
  // Part index and count stay at their default of 1, so the result reads as a whole run.
  RunManifest merged;
  merged.identity = first.identity;
  merged.completeWith(output);
  if (!merged.write(partial / "run.json", why)) return fail(why);
  // Not through `fail`: some files may already have been moved into `out`, so it could not say
  // that nothing was written.
  if (!publish(partial, out, why)) return refuse(why);
  std::printf("Merged %d parts: %lld level plays, %lld unfinished, %lld logged errors.\n", count,
              static_cast<long long>(output.rows()), static_cast<long long>(output.unfinished()),
              static_cast<long long>(output.errors()));
  printSummary(output.figures(), targets);
  std::printf("Wrote %s and %s.\n", (out / "levels.csv").string().c_str(), (out / "report.html").string().c_str());
  return output.unfinished() == 0 ? 0 : 1;
}

}  // namespace skytoss

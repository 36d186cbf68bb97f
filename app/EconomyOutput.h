// What an economy run leaves: its identity (build, content, options), levels.csv streamed in player
// order with the report's figures gathered on the way, and the rename that publishes them whole.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/EconomyStats.h"

namespace skytoss {

using EconomyJson = nlohmann::ordered_json;

/// The linker's identifier of this program's build (its hash of the linked bits).
std::string buildId();
/// A hash of every file under `dir` (names and bytes), in name order.
std::string contentHash(const std::string& dir);
/// A hash of one file's bytes; empty when it cannot be read.
std::string fileHash(const std::string& file);

class RunOutput;

/// The run.json of a run or of one shard of it.
struct RunManifest {
  /// What shards of one run share: build, content, catalogues with their ladders, and the options.
  EconomyJson identity;
  int shardIndex = 1, shardCount = 1;
  bool complete = false;
  int64_t rows = 0, unfinished = 0, errors = 0;
  int blockPlayers = 0;  ///< players per block while the run is under way
  EconomyJson toJson() const;
  /// Marks the run complete with the counts of the rows `output` took in.
  void completeWith(const RunOutput& output);
  /// Writes the run.json `file`; false and why when it cannot.
  bool write(const std::filesystem::path& file, std::string& why) const;
  /// Reads a run.json; false and why when it is not one.
  static bool read(const std::filesystem::path& file, RunManifest& out, std::string& why);
};

/// The identity of a run of `catalogues` with `plan`.
EconomyJson runIdentity(const std::vector<CatalogueRun>& catalogues, const std::vector<std::string>& catalogueHashes,
                        const SimulationPlan& plan, const std::string& skill, const std::string& awayHours,
                        const std::string& contentHashText);
/// The catalogues and plan an identity names (the catalogues without content folders).
std::vector<CatalogueRun> cataloguesOf(const EconomyJson& identity);
SimulationPlan planOf(const EconomyJson& identity);
/// The first field in which two identities differ, in words; empty when they are the same.
std::string identityDifference(const EconomyJson& a, const EconomyJson& b);
/// The settings line of the report.
std::string settingsText(const EconomyJson& identity);

/// The players of shard `index` of `count` in a run of `players`: index, index+count, ...
inline int shardPlayers(int players, int index, int count) {
  return index > players ? 0 : (players - index) / count + 1;
}

/// levels.csv of a run written line by line in order (catalogue, then player), the report's figures
/// gathered from the same rows one player at a time.
class RunOutput {
 public:
  RunOutput(const std::vector<CatalogueRun>& catalogues, const RunShape& shape, const EconomyTargets& targets);
  bool open(const std::filesystem::path& csvFile, std::string& why);
  /// One row and its line as read: rows of a player come together, players in order.
  bool add(const std::string& line, PlayRow row, std::string& why);
  bool finish(std::string& why);
  const std::vector<CatalogueFigures>& figures() const { return figures_; }
  int64_t rows() const { return rows_; }
  int64_t unfinished() const { return unfinished_; }
  int64_t errors() const { return errors_; }

 private:
  void flushPlayer();
  std::vector<CatalogueFigures> figures_;
  std::map<std::string, size_t> byName_;
  std::ofstream csv_;
  std::vector<PlayRow> player_;
  size_t playerCatalogue_ = 0;
  int64_t rows_ = 0, unfinished_ = 0, errors_ = 0;
};

/// Moves the files of a finished run from `partial` into `out` (levels.csv, report.html, saves, and
/// run.json last, the sign of a whole run) and removes `partial`.
bool publish(const std::filesystem::path& partial, const std::filesystem::path& out, std::string& why);

/// Prints the summary lines of a run's figures.
void printSummary(const std::vector<CatalogueFigures>& figures, const EconomyTargets& targets);

}  // namespace skytoss

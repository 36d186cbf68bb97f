// The economy simulation: many bot players on the real game, their level plays as rows, and the report.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/EconomyTargets.h"

namespace skytoss {

/// A closed range of a command-line option ("0.2..1", or one number for both ends).
struct Range {
  double lo = 0, hi = 0;
};
/// Reads "A..B" or "A"; an empty string and a message in words when it does not parse, is reversed
/// or leaves [min, max].
std::string parseRange(const std::string& text, double min, double max, Range& out);

/// One catalogue the players run on.
struct CatalogueRun {
  std::string name;        ///< "shipped", or the candidate file's name
  std::string contentDir;  ///< the content the game loads (a copy with the candidate catalogue in it)
  std::vector<std::string> categories;
  std::vector<std::vector<int>> prices;  ///< per category, the price of each level record
  std::vector<std::vector<float>> values;  ///< per category, the value of each level record
  /// The price of buying the next level from `level` (the record at `level`, clamped to the ladder).
  int priceAt(size_t category, int level) const;
  /// Whether buying from `level` changes the category's value (past the ladder's end it does not).
  bool gainsAt(size_t category, int level) const;
};

/// One simulated player: the same on every catalogue, so their runs compare.
struct PlayerPlan {
  int index = 0;  ///< 1-based, in the whole run
  uint64_t seed = 0;
  double skill = 0;
  /// Hours away before each session; the first is 0 (a fresh install).
  std::vector<double> awayHours;
};

/// How many, how long, and how players come back.
struct SimulationPlan {
  int players = 0;        ///< in the whole run
  int levels = 50;        ///< level plays per player
  int sessionPlays = 5;   ///< level plays in one sitting before the player leaves
  float frameTime = 1.0f / 60.0f;
  Range skill, awayHours;
  uint64_t seed = 0;
};

/// Player `index` (1-based) of a run: its seed, skill and times away follow from the index and the
/// run alone, so any part of the players played anywhere gives the same rows.
PlayerPlan planPlayer(const SimulationPlan& plan, int index);

/// One row of levels.csv, as written and read back.
struct PlayRow {
  std::string catalogue;
  int player = 0;
  double skill = 0;
  int session = 0, play = 0, level = 0, scene = 0;
  double awayHours = 0;  ///< time away before this play (the first play of a later session), else 0
  double power = 0, maxHeight = 0, reachedHeight = 0;
  std::string outcome;   ///< "top", "rock", or "unfinished: why"
  int coinsBefore = 0, paid = 0, offline = 0, spent = 0, coinsAfter = 0;
  std::string upgrades;  ///< "Category:level" per purchase, ';' between
  std::vector<int> levelsAfter;  ///< each category's stored level after the play, catalogue order
  double seconds = 0;
  int errors = 0;        ///< errors the game logged during the play
};

/// The header line of levels.csv.
const char* csvHeader();
/// One row as a CSV line (no newline); fields that need it are quoted.
std::string csvLine(const PlayRow& r);
/// Reads levels.csv text; throws std::runtime_error naming the line on a malformed row.
std::vector<PlayRow> readCsv(const std::string& text);
/// Reads one line of levels.csv into `row`; false and the reason in `why` when it is malformed.
bool parseCsvLine(const std::string& line, PlayRow& row, std::string& why);

/// Plays one player's level plays on one catalogue, appending rows; `onPlay` after each level play.
/// `dataDir` is the player's save folder (emptied first).
std::vector<PlayRow> simulatePlayer(const CatalogueRun& catalogue, const PlayerPlan& player,
                                    const SimulationPlan& plan, const std::string& dataDir,
                                    const std::function<void()>& onPlay);

/// Runs `tasks` (task ids) over `jobs` worker processes (each task in a fresh state of the same
/// program); `work(task, playDone)` calls playDone() after each level play. Shows a progress bar of
/// `totalPlays` on a terminal. Returns the failures, one message each. `stop`, when it turns true (a
/// signal), ends the workers early.
std::vector<std::string> runInWorkers(const std::vector<int>& tasks, int jobs, int64_t totalPlays,
                                      const std::function<bool(int task, const std::function<void()>& playDone)>& work,
                                      const volatile int* stop = nullptr);

/// The CPUs this process may run on (its affinity), at least 1.
int usableCpus();

/// The tuning figures of one catalogue, for the summary line and the note.
struct EconomySummary {
  double medianPlaysPerUpgrade = 0;  ///< over the window, the median player's level plays per affordable upgrade
  double medianLongestStall = 0;     ///< the median player's longest run of level plays with nothing affordable
  double p90LongestStall = 0;
  double shareStalledOverMax = 0;    ///< players whose longest stall passes the target
};

}  // namespace skytoss

// Streaming figures of an economy run: players go in one at a time, memory stays flat with their number.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/Economy.h"

namespace skytoss {

/// Percentiles of a stream of numbers: exact (interpolated) while it holds few values, then from
/// log-spaced buckets within 1% of the value, so its size depends on the spread of values, not their count.
class QuantileSketch {
 public:
  /// Values kept exactly before the sketch turns to buckets.
  static constexpr size_t kExact = 1024;
  void add(double v);
  int64_t count() const { return count_; }
  /// The q-quantile (0..1); NaN when empty.
  double quantile(double q) const;
  bool exact() const { return exact_; }

 private:
  void toBuckets();
  void addToBucket(double v);
  bool exact_ = true;
  std::vector<double> values_;
  std::map<int, int64_t> positive_, negative_;  // bucket index -> count; negative by magnitude
  int64_t zeros_ = 0;
  int64_t count_ = 0;
  double min_ = 0, max_ = 0;
};

/// The shape of a run, as every shard of it shares it: what a player's skill group depends on.
struct RunShape {
  int players = 0;  ///< the whole run's players, whatever part of them goes in
  int levels = 0;
  Range skill;
};

/// The skill the run gives its player `index` (1-based): evenly over the range, low to high.
double skillOf(int index, int players, Range skill);

/// One player's stalls over a window of level plays.
struct Stall {
  int longest = 0;
  int longestStart = 0;  ///< the level play where the longest stall began; 0 when none
  double playsPerUpgrade = 0;
};

/// A percentile band over x: median and 10th-90th percentile per point.
struct Band {
  std::string label;
  std::vector<double> x;
  std::vector<const QuantileSketch*> values;
};

/// What the report shows of one catalogue, gathered player by player.
class CatalogueFigures {
 public:
  CatalogueFigures(const CatalogueRun& catalogue, const RunShape& shape, const EconomyTargets& targets);
  /// One player's level plays on this catalogue, in play order.
  void addPlayer(const std::vector<PlayRow>& rows);

  const CatalogueRun& catalogue() const { return catalogue_; }
  int levels() const { return shape_.levels; }
  int groups() const { return static_cast<int>(groups_.size()); }
  /// The skill group of the run's player `index` (1-based).
  int groupOf(int index) const;
  std::string groupLabel(int group) const;
  /// Per level play (1..levels) of a group: coins after, maximum height, coins the play paid (offline
  /// payments apart) per minute.
  enum Metric { kCoins, kHeight, kPerMinute, kMetrics };
  const QuantileSketch& perPlay(int group, int play, Metric m) const;
  /// First level play at which level n of category k was affordable.
  const std::map<int, QuantileSketch>& firstAffordable(size_t category) const { return afford_[category]; }
  /// Offline payments: per absence, (hours away, paid at the first play back), (hours, whole session).
  const std::vector<std::pair<double, int>>& offlineFirst() const { return offlineFirst_; }
  const std::vector<std::pair<double, int>>& offlineWhole() const { return offlineWhole_; }
  /// Whether every player's absences are in the offline plot, or an even sample of them.
  bool offlineSampled() const { return sampled_; }

  struct GroupStalls {
    int64_t players = 0, over = 0;
    QuantileSketch perUpgrade, longest, starts;
    int longestMax = 0;
  };
  const GroupStalls& stalls(int group) const { return groups_[static_cast<size_t>(group)]; }
  const GroupStalls& allStalls() const { return all_; }
  /// Stalls longer than the target, by the ten level plays they begin in: (players, longest).
  const std::map<int, std::pair<int64_t, int>>& stallBuckets() const { return buckets_; }
  int64_t players() const { return all_.players; }

  /// Players fall into this many interleaved subsets (index mod it): runs of their own, other seeds.
  static constexpr int kSubsets = 5;
  /// The figures gathered for targets and comparisons, each over every player and per subset.
  const std::vector<EconomyFigure>& figureList() const { return figureList_; }
  /// The median player's value of figure `f`; over subset `subset`, or every player when it is -1.
  double median(size_t f, int subset = -1) const;

 private:
  CatalogueRun catalogue_;
  RunShape shape_;
  EconomyTargets targets_;
  std::vector<GroupStalls> groups_;
  GroupStalls all_;
  std::vector<QuantileSketch> perPlay_;  // group, play, metric
  std::vector<std::map<int, QuantileSketch>> afford_;
  std::vector<std::pair<double, int>> offlineFirst_, offlineWhole_;
  std::map<int, std::pair<int64_t, int>> buckets_;
  bool sampled_ = false;
  std::vector<EconomyFigure> figureList_;
  std::vector<QuantileSketch> figureAll_;
  std::vector<QuantileSketch> figureSubsets_;  // figure, subset
};

/// The stalls of one player's level plays (`affordable` per play) over the first `window` plays.
Stall stallOf(const std::vector<PlayRow>& rows, const std::vector<bool>& affordable, int window);

/// Whether anything was affordable at each play's shop, from the levels the player stood at.
std::vector<bool> affordableAtShop(const CatalogueRun& c, const std::vector<PlayRow>& rows,
                                   std::vector<std::vector<int>>* levelsBefore = nullptr);

EconomySummary summaryOf(const CatalogueFigures& f);

/// One target judged on one catalogue.
struct TargetResult {
  EconomyTarget target;
  double value = 0;      ///< the median player's; NaN when the run does not measure it
  bool measured = false;
  bool holds = false;
};
/// Each target on a catalogue, and whether all that were measured hold.
std::vector<TargetResult> judge(const CatalogueFigures& f, const EconomyTargets& targets, bool& meets);

/// Catalogue B against A on one figure: the medians, the difference, and its spread over the subsets.
struct FigureDifference {
  EconomyFigure figure;
  double a = 0, b = 0, difference = 0;
  double spreadLo = 0, spreadHi = 0;  ///< lowest and highest difference over the subsets; NaN when too few
};
std::vector<FigureDifference> compare(const CatalogueFigures& a, const CatalogueFigures& b);

}  // namespace skytoss

// Streaming figures of an economy run: quantile sketches per level play and skill group, stalls, offline pay.
#include "app/EconomyStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace skytoss {

namespace {

// Buckets grow by this factor: a bucket's middle is within 1% of every value in it.
constexpr double kGamma = 1.02;
// Computed once at start-up, so finding a bucket takes one logarithm and one division.
const double kLogGamma = std::log(kGamma);

// Bucket b holds magnitudes above 1.02^(b-1) and up to 1.02^b. For example 100 gives 232.55, so
// bucket 233, which spans about 98.9 to 100.9 and reads back through middleOf as about 99.9. The
// magnitude must be above zero; addToBucket sorts out signs and zeros first.
int bucketOf(double magnitude) { return static_cast<int>(std::ceil(std::log(magnitude) / kLogGamma)); }
double middleOf(int bucket) { return 2.0 * std::pow(kGamma, bucket) / (kGamma + 1.0); }

// Players whose absences the offline plot shows at most, about: beyond it an even sample over skills.
constexpr int64_t kOfflinePlayers = 1000;

// Mixes the bits so that neighbouring player numbers land far apart. The result depends on the
// number alone, so the same players are sampled in every run of the same size.
uint64_t scramble(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

void QuantileSketch::add(double v) {
  // Callers pass NaN for a figure a player has no value for; dropping it here keeps it out of the
  // count and the ranks as well.
  if (!std::isfinite(v)) return;
  // The count is tested before it goes up, so the first value sets both ends and the initial zeros
  // never take part.
  min_ = count_ ? std::min(min_, v) : v;
  max_ = count_ ? std::max(max_, v) : v;
  ++count_;
  if (exact_) {
    values_.push_back(v);
    if (values_.size() > kExact) toBuckets();
    return;
  }
  addToBucket(v);
}

void QuantileSketch::addToBucket(double v) {
  if (v > 0) ++positive_[bucketOf(v)];
  else if (v < 0) ++negative_[bucketOf(-v)];
  else ++zeros_;
}

void QuantileSketch::toBuckets() {
  exact_ = false;
  // add() has already counted these values and updated the ends, so they go straight to the
  // buckets; passing them through add() again would count them twice.
  for (double v : values_) addToBucket(v);
  values_.clear();
  values_.shrink_to_fit();
}

double QuantileSketch::quantile(double q) const {
  if (count_ == 0) return std::nan("");
  if (exact_) {
    // Sorts a copy, since the method is const and the values stay in arrival order. The rank is
    // then interpolated: for 1, 2, 4, 8 and q = 0.5, pos is 1.5 and the result is halfway between
    // 2 and 4, which is 3.
    std::vector<double> v = values_;
    std::sort(v.begin(), v.end());
    const double pos = q * static_cast<double>(v.size() - 1);
    const size_t i = static_cast<size_t>(pos);
    const double f = pos - static_cast<double>(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
  }
  if (q <= 0) return min_;
  if (q >= 1) return max_;
  // The value of the bucket holding the rank, low to high: negatives by falling magnitude, zero, positives.
  const auto rank = static_cast<int64_t>(std::llround(q * static_cast<double>(count_ - 1)));
  // The rank counts from 0, so the bucket sought is the first to bring the running total above it.
  // Clamping keeps a bucket's middle inside the values seen: if all of them are 100, the middle of
  // 99.9 is raised to 100.
  int64_t seen = 0;
  for (auto it = negative_.rbegin(); it != negative_.rend(); ++it)
    if ((seen += it->second) > rank) return std::clamp(-middleOf(it->first), min_, max_);
  if ((seen += zeros_) > rank) return 0.0;
  for (const auto& [bucket, n] : positive_)
    if ((seen += n) > rank) return std::clamp(middleOf(bucket), min_, max_);
  return max_;
}

// Five players over 0..1 get 0, 0.25, 0.5, 0.75 and 1. A lone player gets the middle of the range,
// which also avoids dividing by zero.
double skillOf(int index, int players, Range skill) {
  return players <= 1 ? (skill.lo + skill.hi) / 2
                      : skill.lo + (skill.hi - skill.lo) * (index - 1) / (players - 1);
}

// Replays the levels row by row, so the rows must be one player's in play order from the first.
// The result has one entry per row, and levelsBefore, when given, is appended to without being
// cleared.
std::vector<bool> affordableAtShop(const CatalogueRun& c, const std::vector<PlayRow>& rows,
                                   std::vector<std::vector<int>>* levelsBefore) {
  std::vector<bool> out;
  std::vector<int> levels(c.categories.size(), 1);  // a fresh install
  for (const PlayRow& r : rows) {
    if (levelsBefore) levelsBefore->push_back(levels);
    const int coins = r.coinsBefore + r.offline;
    bool any = false;
    // An upgrade counts when it buys something: past the top of its ladder it only takes coins.
    for (size_t k = 0; k < c.categories.size(); ++k)
      any = any || (c.gainsAt(k, levels[k]) && c.priceAt(k, levels[k]) <= coins);
    out.push_back(any);
    // Levels move on only after the row is judged, since they are what the player holds after it.
    // A list of another length is ignored, which keeps levels[k] valid for each category.
    if (r.levelsAfter.size() == levels.size()) levels = r.levelsAfter;
  }
  return out;
}

// Needs an entry in affordable for each row and rows in play order, because the loop ends at the
// first play beyond the window.
Stall stallOf(const std::vector<PlayRow>& rows, const std::vector<bool>& affordable, int window) {
  Stall s;
  int run = 0, any = 0, n = 0;
  for (size_t i = 0; i < rows.size() && rows[i].play <= window; ++i, ++n) {
    if (affordable[i]) {
      ++any;
      run = 0;
      continue;
    }
    // The strict comparison keeps the earliest of equally long stalls. The start is counted back
    // from the current play: a run of 3 ending at play 6 began at play 4.
    if (++run > s.longest) {
      s.longest = run;
      s.longestStart = rows[i].play - run + 1;
    }
  }
  // 50 plays with 20 affordable give 2.5. With none affordable the figure is the number of plays
  // itself, rather than a division by zero.
  s.playsPerUpgrade = any ? static_cast<double>(n) / any : static_cast<double>(n);
  return s;
}

CatalogueFigures::CatalogueFigures(const CatalogueRun& catalogue, const RunShape& shape, const EconomyTargets& targets)
    : catalogue_(catalogue), shape_(shape), targets_(targets) {
  // One to three skill groups, fewer when there are fewer than three players. The flat arrays
  // below are sized from this count and from figureList_, so both must be set before them.
  groups_.resize(static_cast<size_t>(std::min(3, std::max(1, shape.players))));
  perPlay_.resize(groups_.size() * static_cast<size_t>(shape.levels) * kMetrics);
  afford_.resize(catalogue.categories.size());
  sampled_ = shape.players > kOfflinePlayers;
  figureList_ = reportFigures(targets, shape.levels);
  figureAll_.resize(figureList_.size());
  figureSubsets_.resize(figureList_.size() * kSubsets);
}

// The subsets of one figure lie side by side: figure 2, subset 3 is at 2 * 5 + 3 = 13. The result
// is NaN when no player had a value.
double CatalogueFigures::median(size_t f, int subset) const {
  return (subset < 0 ? figureAll_[f] : figureSubsets_[f * kSubsets + static_cast<size_t>(subset)]).quantile(0.5);
}

int CatalogueFigures::groupOf(int index) const {
  // Skills rise with the index, so groups by skill are groups by index.
  const int64_t g = static_cast<int64_t>(index - 1) * static_cast<int64_t>(groups_.size()) / shape_.players;
  return static_cast<int>(std::clamp<int64_t>(g, 0, static_cast<int64_t>(groups_.size()) - 1));
}

std::string CatalogueFigures::groupLabel(int group) const {
  // Inverts groupOf by rounding the divisions up, so the two must change together. With 10 players
  // in 3 groups, both give players 1-4, 5-7 and 8-10.
  const int64_t g = static_cast<int64_t>(groups_.size()), p = shape_.players;
  // The first and last index whose group is `group`.
  const int first = static_cast<int>((group * p + g - 1) / g) + 1;
  const int last = static_cast<int>(((group + 1) * p + g - 1) / g);
  const double lo = skillOf(first, shape_.players, shape_.skill), hi = skillOf(last, shape_.players, shape_.skill);
  char b[64];
  if (lo == hi) std::snprintf(b, sizeof b, "skill %.2f", lo);
  else std::snprintf(b, sizeof b, "skill %.2f–%.2f", lo, hi);
  return b;
}

// Plays count from 1 and are not checked here. With 50 levels, group 1, play 3, kPerMinute is at
// (50 + 2) * 3 + 2 = 158.
const QuantileSketch& CatalogueFigures::perPlay(int group, int play, Metric m) const {
  return perPlay_[(static_cast<size_t>(group) * static_cast<size_t>(shape_.levels) + static_cast<size_t>(play - 1)) *
                      kMetrics +
                  m];
}

// All rows must belong to one player, in play order: the group, the sample and the subset are
// taken from the first row.
void CatalogueFigures::addPlayer(const std::vector<PlayRow>& rows) {
  if (rows.empty()) return;
  const int group = groupOf(rows.front().player);
  auto at = [&](int play, Metric m) -> QuantileSketch& {
    return perPlay_[(static_cast<size_t>(group) * static_cast<size_t>(shape_.levels) + static_cast<size_t>(play - 1)) *
                        kMetrics +
                    m];
  };
  for (const PlayRow& r : rows) {
    // A play outside 1..levels would index another group's sketches or run off the array.
    if (r.play < 1 || r.play > shape_.levels) continue;
    at(r.play, kCoins).add(r.coinsAfter);
    at(r.play, kHeight).add(r.maxHeight);
    if (r.seconds > 0) at(r.play, kPerMinute).add(r.paid * 60.0 / r.seconds);
  }

  std::vector<std::vector<int>> levelsBefore;
  const std::vector<bool> affordable = affordableAtShop(catalogue_, rows, &levelsBefore);
  // The first level play at which a player at level n of a category had the coins for its price.
  for (size_t k = 0; k < catalogue_.categories.size(); ++k) {
    std::map<int, int> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
      const int n = levelsBefore[i][k];
      if (!seen.count(n) && catalogue_.gainsAt(k, n) &&
          catalogue_.priceAt(k, n) <= rows[i].coinsBefore + rows[i].offline)
        seen[n] = rows[i].play;
    }
    // Each player adds at most one value per level, the earliest play. Players who never had the
    // coins at that level add nothing, so these quantiles describe only those who did.
    for (auto [n, play] : seen) afford_[k][n].add(play);
  }

  // Per later session: the hours away, and what the game paid for them at its first play and in all.
  if (!sampled_ || static_cast<int64_t>(scramble(static_cast<uint64_t>(rows.front().player)) %
                                        static_cast<uint64_t>(shape_.players)) < kOfflinePlayers) {
    std::map<int, std::pair<double, int>> sessions;  // session -> (hours away, coins)
    std::map<int, int> atStart;
    for (const PlayRow& r : rows) {
      if (r.session < 2) continue;
      auto& s = sessions[r.session];
      if (r.awayHours > 0) {
        s.first = r.awayHours;
        atStart[r.session] = r.offline;
      }
      s.second += r.offline;
    }
    // An absence of 8 hours paying 120 at the first play back and 30 later in the session gives
    // (8, 120) and (8, 150). Sessions without a recorded absence are dropped.
    for (auto& [session, s] : sessions) {
      if (s.first <= 0) continue;
      offlineFirst_.emplace_back(s.first, atStart[session]);
      offlineWhole_.emplace_back(s.first, s.second);
    }
  }

  // Stalls: runs of level plays with nothing affordable at the shop.
  const int window = std::min(targets_.window, shape_.levels);
  const Stall st = stallOf(rows, affordable, window);
  // The player goes into its own group and into the total, so all_ needs no merging later.
  for (GroupStalls* g : {&groups_[static_cast<size_t>(group)], &all_}) {
    ++g->players;
    g->perUpgrade.add(st.playsPerUpgrade);
    g->longest.add(st.longest);
    if (st.longestStart > 0) g->starts.add(st.longestStart);
    if (st.longest > targets_.longestStallMax) ++g->over;
    g->longestMax = std::max(g->longestMax, st.longest);
  }
  // The figures of targets and comparisons: this player's value of each.
  const int subset = rows.front().player % kSubsets;
  for (size_t f = 0; f < figureList_.size(); ++f) {
    const EconomyFigure& fig = figureList_[f];
    double v = std::nan("");
    switch (fig.kind) {
      case EconomyFigure::kPlaysPerUpgrade: v = st.playsPerUpgrade; break;
      case EconomyFigure::kLongestStall: v = st.longest; break;
      case EconomyFigure::kHeightAt:
        for (const PlayRow& r : rows)
          if (r.play == fig.play) v = r.maxHeight;
        break;
      case EconomyFigure::kEarnedBy: {
        double earned = 0;
        for (const PlayRow& r : rows)
          if (r.play <= fig.play) earned += r.paid + r.offline;
        // Only players who got as far as the figure's play count; the partial sum of a shorter run
        // would pull the median down.
        if (rows.back().play >= fig.play) v = earned;
        break;
      }
      case EconomyFigure::kCoinsPerMinute: {
        // Divides total coins by total time instead of averaging rates: 100 coins in 30 s and 100
        // in 90 s make 100 a minute, not 133.
        double paid = 0, seconds = 0;
        for (const PlayRow& r : rows)
          if (r.play <= window) paid += r.paid, seconds += r.seconds;
        if (seconds > 0) v = paid * 60.0 / seconds;
        break;
      }
    }
    figureAll_[f].add(v);
    // Players 1, 6, 11 and so on share a subset. As skill rises with the index, each subset
    // spreads over the whole skill range.
    figureSubsets_[f * kSubsets + static_cast<size_t>(subset)].add(v);
  }
  // Where in the run the long stalls sit, ten level plays at a time.
  std::map<int, int> longestIn;
  // Unlike stallOf, this scan covers the whole run, not just the window.
  int run = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    run = affordable[i] ? 0 : run + 1;
    if (run > targets_.longestStallMax) {
      const int start = rows[i].play - run + 1;
      // Starts 11 to 20 share key 11. A growing stall keeps its start, so it updates the same
      // entry until it ends.
      int& l = longestIn[(start - 1) / 10 * 10 + 1];
      l = std::max(l, run);
    }
  }
  // A player counts once per bucket, however many long stalls began in it.
  for (auto [b, l] : longestIn) {
    auto& e = buckets_[b];
    e.first += 1;
    e.second = std::max(e.second, l);
  }
}

EconomySummary summaryOf(const CatalogueFigures& f) {
  EconomySummary s;
  const auto& a = f.allStalls();
  s.medianPlaysPerUpgrade = a.perUpgrade.quantile(0.5);
  s.medianLongestStall = a.longest.quantile(0.5);
  s.p90LongestStall = a.longest.quantile(0.9);
  s.shareStalledOverMax = a.players ? static_cast<double>(a.over) / static_cast<double>(a.players) : 0;
  return s;
}

// A target that was not measured does not hold, yet leaves meets alone; with nothing measured,
// meets stays true.
std::vector<TargetResult> judge(const CatalogueFigures& f, const EconomyTargets& targets, bool& meets) {
  std::vector<TargetResult> out;
  meets = true;
  const auto& list = f.figureList();
  for (const EconomyTarget& t : targets.targets) {
    TargetResult r;
    r.target = t;
    const size_t i = static_cast<size_t>(std::find(list.begin(), list.end(), t.figure) - list.begin());
    r.value = i < list.size() ? f.median(i) : std::nan("");
    r.measured = std::isfinite(r.value);
    r.holds = r.measured && t.holds(r.value);
    if (r.measured && !r.holds) meets = false;
    out.push_back(r);
  }
  return out;
}

// Figures are paired by position, so both sides must be built from the same targets and levels.
std::vector<FigureDifference> compare(const CatalogueFigures& a, const CatalogueFigures& b) {
  std::vector<FigureDifference> out;
  for (size_t i = 0; i < a.figureList().size() && i < b.figureList().size(); ++i) {
    FigureDifference d;
    d.figure = a.figureList()[i];
    d.a = a.median(i);
    d.b = b.median(i);
    d.difference = d.b - d.a;
    // The same players run on both: each subset's difference is what another set of seeds would show.
    d.spreadLo = std::numeric_limits<double>::infinity();
    d.spreadHi = -std::numeric_limits<double>::infinity();
    int subsets = 0;
    for (int s = 0; s < CatalogueFigures::kSubsets; ++s) {
      // NaN on either side makes the difference NaN, and that subset is skipped.
      const double diff = b.median(i, s) - a.median(i, s);
      if (!std::isfinite(diff)) continue;
      ++subsets;
      d.spreadLo = std::min(d.spreadLo, diff);
      d.spreadHi = std::max(d.spreadHi, diff);
    }
    // A single subset shows no spread, and with none the infinities would remain.
    if (subsets < 2) d.spreadLo = d.spreadHi = std::nan("");
    out.push_back(d);
  }
  return out;
}

}  // namespace skytoss

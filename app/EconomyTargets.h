// The targets a tuned catalogue meets, read from a targets file: figures of the median player, each
// within a range.
#pragma once
#include <limits>
#include <string>
#include <vector>

namespace skytoss {

/// A figure of a catalogue's players that a target may bound and the report compares.
struct EconomyFigure {
  enum Kind { kPlaysPerUpgrade, kLongestStall, kHeightAt, kEarnedBy, kCoinsPerMinute };
  Kind kind = kPlaysPerUpgrade;
  int play = 0;  ///< the level play of a height or earnings figure
  /// The name in a targets file: "plays-per-upgrade", "height@50", ...
  std::string name() const;
  /// In words, for the page.
  std::string label(int window) const;
  bool operator==(const EconomyFigure& o) const { return kind == o.kind && play == o.play; }
};

/// A range the median player's figure keeps to.
struct EconomyTarget {
  EconomyFigure figure;
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  bool holds(double v) const { return v >= lo && v <= hi; }
  /// "200..", "1..3", "..5"
  std::string range() const;
};

/// The targets of a run's verdict; the stall tables also read the longest stall allowed.
struct EconomyTargets {
  int window = 50;                ///< stall figures count the first `window` level plays
  double playsPerUpgradeMax = 3;  ///< from the plays-per-upgrade target
  int longestStallMax = 5;        ///< from the longest-stall target
  std::vector<EconomyTarget> targets;
  std::string source = "built in";  ///< the file they came from
};

/// The targets when no file gives them: an upgrade every 1-3 level plays, stalls of at most 5.
EconomyTargets defaultTargets();
/// Reads a targets file; false and why (with the line) when it is not one.
bool readTargets(const std::string& file, EconomyTargets& out, std::string& why);
/// The figures a run gathers: every target's, and height and earnings at the window's end.
std::vector<EconomyFigure> reportFigures(const EconomyTargets& targets, int levels);

}  // namespace skytoss

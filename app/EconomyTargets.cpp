// Targets files: one target a line, "FIGURE RANGE", with # comments.
#include "app/EconomyTargets.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace skytoss {

namespace {

// Up to six significant digits without trailing zeros: 3 prints as "3", 0.50 as "0.5".
std::string number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// The whole text must be a finite number, so "5x", "inf" and "nan" are refused. v may be
// overwritten even then, so use it only on true.
bool parseNumber(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(v);
}

}  // namespace

// readTargets accepts these same spellings, so a change to one needs the other.
std::string EconomyFigure::name() const {
  switch (kind) {
    case kPlaysPerUpgrade: return "plays-per-upgrade";
    case kLongestStall: return "longest-stall";
    case kHeightAt: return "height@" + std::to_string(play);
    case kEarnedBy: return "earned@" + std::to_string(play);
    case kCoinsPerMinute: return "coins-per-minute";
  }
  return "";
}

std::string EconomyFigure::label(int window) const {
  const std::string w = std::to_string(window);
  switch (kind) {
    case kPlaysPerUpgrade: return "level plays per affordable upgrade, first " + w + " level plays";
    case kLongestStall: return "longest stall (level plays with nothing affordable), first " + w + " level plays";
    case kHeightAt: return "maximum height at level play " + std::to_string(play) + " (m)";
    case kEarnedBy: return "coins earned by level play " + std::to_string(play) + " (rewards and offline)";
    case kCoinsPerMinute: return "coins per minute of play (rewards only), first " + w + " level plays";
  }
  return "";
}

// An infinite bound is left blank, which gives the form readTargets reads: "1..3", "200.." or
// "..5".
std::string EconomyTarget::range() const {
  return (std::isinf(lo) ? std::string() : number(lo)) + ".." + (std::isinf(hi) ? std::string() : number(hi));
}

// The bounds 3 and 5 repeat the defaults of playsPerUpgradeMax and longestStallMax, which are not
// derived from the targets here; change them together.
EconomyTargets defaultTargets() {
  EconomyTargets t;
  t.targets.push_back({{EconomyFigure::kPlaysPerUpgrade, 0}, 1, 3});
  t.targets.push_back({{EconomyFigure::kLongestStall, 0}, -std::numeric_limits<double>::infinity(), 5});
  return t;
}

// Everything is gathered in a local and copied to out at the end, so a failed read leaves the
// caller's targets as they were. A file replaces the built-in targets instead of adding to them,
// and one without any target is still accepted.
bool readTargets(const std::string& file, EconomyTargets& out, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot read '" + file + "'";
    return false;
  }
  EconomyTargets t;
  t.source = file;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key, value, extra;
    // Blank and comment-only lines end here, after being counted, so the line numbers in messages
    // match the file.
    if (!(words >> key)) continue;
    auto bad = [&](const std::string& what) {
      why = file + " line " + std::to_string(n) + ": " + what;
      return false;
    };
    // Exactly two words, so a range takes no spaces: "1 .. 3" is refused.
    if (!(words >> value) || (words >> extra)) return bad("expects 'FIGURE RANGE' (e.g. 'height@50 300..'), not '" + line + "'");
    if (key == "window") {
      double w = 0;
      // Whole and at most a million, checked before the conversion to int. If several lines set
      // the window, the last one wins.
      if (!parseNumber(value, w) || w < 1 || w != std::floor(w) || w > 1e6) return bad("the window is a whole number of level plays");
      t.window = static_cast<int>(w);
      continue;
    }
    EconomyTarget target;
    const size_t at = key.find('@');
    // Without an '@', at is npos and the whole key becomes the base.
    const std::string base = key.substr(0, at);
    if (base == "plays-per-upgrade") target.figure.kind = EconomyFigure::kPlaysPerUpgrade;
    else if (base == "longest-stall") target.figure.kind = EconomyFigure::kLongestStall;
    else if (base == "height") target.figure.kind = EconomyFigure::kHeightAt;
    else if (base == "earned") target.figure.kind = EconomyFigure::kEarnedBy;
    else if (base == "coins-per-minute") target.figure.kind = EconomyFigure::kCoinsPerMinute;
    else
      return bad("'" + key + "' is not a figure (plays-per-upgrade, longest-stall, height@PLAY, earned@PLAY, "
                 "coins-per-minute)");
    const bool atPlay = target.figure.kind == EconomyFigure::kHeightAt || target.figure.kind == EconomyFigure::kEarnedBy;
    if (atPlay) {
      double play = 0;
      if (at == std::string::npos || !parseNumber(key.substr(at + 1), play) || play < 1 || play != std::floor(play) ||
          play > 1e6)
        return bad("'" + key + "' needs the level play it is measured at, e.g. " + base + "@50");
      target.figure.play = static_cast<int>(play);
    } else if (at != std::string::npos) {
      return bad("'" + base + "' is measured over the window, not at a level play");
    }
    const size_t dots = value.find("..");
    if (dots == std::string::npos) return bad("'" + value + "' is not a range (A..B, A.. or ..B)");
    // "200.." splits into "200" and an empty text. An empty side keeps its infinite default, but
    // at least one side must be given.
    const std::string lo = value.substr(0, dots), hi = value.substr(dots + 2);
    if ((lo.empty() && hi.empty()) || (!lo.empty() && !parseNumber(lo, target.lo)) ||
        (!hi.empty() && !parseNumber(hi, target.hi)))
      return bad("'" + value + "' is not a range (A..B, A.. or ..B)");
    if (target.lo > target.hi) return bad("'" + value + "' runs backwards");
    // Figures measured over the window keep play 0, so a second one of the same kind is a
    // duplicate, while height@50 and height@100 can stand together.
    for (const EconomyTarget& other : t.targets)
      if (other.figure == target.figure) return bad("'" + key + "' has a target already");
    // Without an upper bound these limits keep their defaults. Stalls are whole plays, so a bound
    // of 5.5 becomes 5, which allows the same stalls.
    if (target.figure.kind == EconomyFigure::kPlaysPerUpgrade && !hi.empty()) t.playsPerUpgradeMax = target.hi;
    if (target.figure.kind == EconomyFigure::kLongestStall && !hi.empty())
      t.longestStallMax = static_cast<int>(std::floor(target.hi));
    t.targets.push_back(target);
  }
  out = t;
  return true;
}

// CatalogueFigures sizes its arrays by this list and judge looks targets up in it, so each
// target's figure must be included.
std::vector<EconomyFigure> reportFigures(const EconomyTargets& targets, int levels) {
  std::vector<EconomyFigure> out;
  // Skips a figure already listed, for instance when a target asks for the height at the window's
  // end.
  auto add = [&](EconomyFigure f) {
    for (const EconomyFigure& g : out)
      if (g == f) return;
    out.push_back(f);
  };
  add({EconomyFigure::kPlaysPerUpgrade, 0});
  add({EconomyFigure::kLongestStall, 0});
  for (const EconomyTarget& t : targets.targets) add(t.figure);
  // A run shorter than the window is measured at its own last play: window 50 with 30 levels gives
  // height@30 and earned@30.
  const int end = std::min(targets.window, levels);
  add({EconomyFigure::kHeightAt, end});
  add({EconomyFigure::kEarnedBy, end});
  add({EconomyFigure::kCoinsPerMinute, 0});
  return out;
}

}  // namespace skytoss

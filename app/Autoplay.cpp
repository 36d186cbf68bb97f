// `skytoss autoplay`: the bot plays level plays on a headless host, optionally drawing offscreen.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/Commands.h"
#include "game/Game.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/math/NumberText.h"
#include "platform/render/RenderSurface.h"
#include "platform/render/Renderer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/WallClock.h"
#include "platform/store/DataDirLock.h"
#include "platform/store/SettingsStore.h"
#include "progression/LocalTimeStamp.h"
#include "progression/PersistedKeys.h"

namespace skytoss {

namespace {

// Missing parent folders are created as well, and a folder that already exists is no error, so a
// run can be repeated into the same place. The message is printed here, so callers just have to
// stop.
bool makeFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) std::fprintf(stderr, "skytoss: cannot create '%s': %s\n", dir.c_str(), ec.message().c_str());
  return !ec;
}

// Hours since the last stamp of a running game, or a negative number when there is none to read.
double hoursAway() {
  if (!sky::Settings::has(PersistedKeys::lastActiveTime)) return -1;
  try {
    // A stamp that cannot be parsed ends in the handler below and gives -1, the same as no stamp.
    const int64_t stamp = LocalTimeStamp::parse(sky::Settings::getString(PersistedKeys::lastActiveTime), "the stamp");
    const int64_t last = LocalTimeStamp::decodeToLocalTicks(stamp);
    const int64_t now = LocalTimeStamp::localTicksOf(sky::WallClock::current().nowUniversal());
    // Both values are local ticks, so their difference is a duration: 5400 seconds' worth of ticks
    // gives 1.5 hours. A stamp later than now gives a negative number, which the caller treats as
    // no earlier session.
    return static_cast<double>(now - last) / (3600.0 * static_cast<double>(LocalTimeStamp::ticksPerSecond));
  } catch (const sky::Error&) {
    return -1;
  }
}

// The first pair is set once, at the first purchase, and the last pair is overwritten by each one,
// so together they span the run.
struct CategoryRun {
  int firstLevel = 0, lastLevel = 0, bought = 0, withoutEffect = 0;
  float firstValue = 0, lastValue = 0;
};

// What the upgrades did over the run: per category bought, its levels and values, and the longest
// stretch of level plays in which strength did not rise. Gathered as each play ends, so a run of any
// length holds the same few figures, never its plays.
class UpgradeSummary {
 public:
  void add(const LevelPlayReport& r) {
    for (const UpgradeBought& b : r.bought) {
      auto [it, fresh] = runs_.try_emplace(b.category);
      CategoryRun& c = it->second;
      if (fresh) {
        order_.push_back(b.category);
        c.firstLevel = b.level - 1;
        c.firstValue = b.valueBefore;
      }
      c.lastLevel = b.level;
      c.lastValue = b.valueAfter;
      ++c.bought;
      c.withoutEffect += b.valueAfter == b.valueBefore;
    }
    if (plays_ == 0 || r.strengthValue > lastStrength_) {
      run_ = 0;
      runFrom_ = r.level;
    } else if (++run_ > longest_) {
      longest_ = run_;
      longestFrom_ = runFrom_;
      longestTo_ = r.level;
    }
    if (plays_ == 0) firstStrength_ = r.strengthValue;
    lastStrength_ = r.strengthValue;
    ++plays_;
  }

  void print() {
    std::printf("Upgrades bought:");
    if (order_.empty()) std::printf(" none");
    int withoutEffect = 0;
    for (size_t i = 0; i < order_.size(); ++i) {
      const CategoryRun& c = runs_[order_[i]];
      withoutEffect += c.withoutEffect;
      std::printf("%s %s level %d -> %d (value %s -> %s)", i ? "," : "", order_[i].c_str(), c.firstLevel, c.lastLevel,
                  sky::toText(c.firstValue).c_str(), sky::toText(c.lastValue).c_str());
    }
    std::printf("; %d purchase(s) changed nothing.\n", withoutEffect);
    if (plays_ == 0) return;
    std::printf("Strength value %s -> %s; longest stretch without a rise: %d level play(s)",
                sky::toText(firstStrength_).c_str(), sky::toText(lastStrength_).c_str(), longest_);
    if (longest_ > 0) std::printf(" (levels %d to %d)", longestFrom_, longestTo_);
    std::printf(".\n");
  }

 private:
  std::map<std::string, CategoryRun> runs_;
  std::vector<std::string> order_;
  int plays_ = 0, run_ = 0, runFrom_ = 0, longest_ = 0, longestFrom_ = 0, longestTo_ = 0;
  float firstStrength_ = 0, lastStrength_ = 0;
};

}  // namespace

int runAutoplay(const CommonOptions& common, const AutoplayOptions& options) {
  sky::HostOptions hostOptions;
  hostOptions.dataDir = common.dataDir;
  hostOptions.contentDir = common.contentDir;
  hostOptions.seed = common.seed;
  std::unique_ptr<sky::DataDirLock> lock;
  if (!lockDataDir(common, lock)) return 1;
  std::unique_ptr<sky::RenderSurface> surface;  // outlives the host
  if (!options.screenshots.empty()) {
    if (!makeFolder(options.screenshots)) return 1;
    try {
      int width = 540, height = 960;
      std::sscanf(options.size.c_str(), "%dx%d", &width, &height);
      surface = sky::createOffscreenSurface(width, height);
    } catch (const sky::Error& e) {
      std::fprintf(stderr, "skytoss: no offscreen GL for screenshots: %s\n", e.what());
      return 1;
    }
  }
  if (!options.record.empty() && !makeFolder(options.record)) return 1;

  // Recording gives every level play a host of its own, as if the program started anew for it, so
  // each replay file stands alone: its start is the save data, the seed and the content.
  std::unique_ptr<sky::HeadlessHost> host;
  std::unique_ptr<sky::ReplayRecorder> recorder;
  std::unique_ptr<Bot> bot;
  int play = 0;
  double away = -1;  // hours since the last session, read before the first level play
  auto start = [&]() -> bool {
    bot.reset();
    recorder.reset();
    host.reset();
    sky::HostOptions o = hostOptions;
    if (!options.record.empty()) o.seed = hostOptions.seed + static_cast<uint64_t>(play > 0 ? play - 1 : 0);
    try {
      host = makeHeadlessGameHost(o, surface.get());
      host->runtime().makeCurrent();
      // Loads finish at the frame they were asked for, so a run counts frames, never waits on the
      // reader thread, and one seed gives one run however busy the machine is.
      sky::SceneManager::current().setAsyncLoadsFinishInFrame(true);
      if (play <= 1) away = hoursAway();
      if (!options.record.empty())
        recorder = std::make_unique<sky::ReplayRecorder>(
            *host, sky::RecordingInfo{SKYTOSS_VERSION, common.contentDir, "autoplay level play " + std::to_string(play), 0});
      sky::SceneManager::current().loadSceneNow(0);
    } catch (const sky::ContentError& e) {
      contentFailure(e);
      return false;
    } catch (const sky::Error& e) {
      std::fprintf(stderr, "skytoss: cannot load scene 0: %s\n", e.what());
      return false;
    }
    BotOptions botOptions;
    botOptions.skill = options.skill;
    botOptions.seed = o.seed;
    botOptions.pacedLoads = false;
    // A high throw climbs for minutes of game time: the flight is flown to its end. The bound only
    // stops a game that would never end its level play.
    botOptions.timeLimit = 3600.0f;
    bot = std::make_unique<Bot>(*host, botOptions);
    if (surface) {
      bot->onMoment([&](BotMoment m) {
        char name[64];
        std::snprintf(name, sizeof name, "play%02d-%s.png", play, botMomentName(m));
        const std::string path = (std::filesystem::path(options.screenshots) / name).string();
        try {
          sky::Renderer::current().screenshot(path);
        } catch (const sky::Error& e) {
          std::fprintf(stderr, "skytoss: %s\n", e.what());
        }
      });
    }
    return true;
  };
  if (options.record.empty() && !start()) return 1;

  UpgradeSummary summary;
  int offline = 0, offlinePayments = 0, laterPayments = 0;
  int finished = 0, tops = 0, rocks = 0, upgrades = 0, firstCoins = 0, lastCoins = 0;
  float best = 0;
  double cpu = 0;
  for (play = 1; play <= options.levels; ++play) {
    if (!options.record.empty() && !start()) return 1;
    const std::clock_t begin = std::clock();
    const LevelPlayReport r = bot->playOne();
    cpu += static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
    std::printf("%s\n", describe(r).c_str());
    std::fflush(stdout);
    if (recorder) {
      char name[64];
      std::snprintf(name, sizeof name, "play%03d.skyreplay", play);
      const std::string path = (std::filesystem::path(options.record) / name).string();
      try {
        recorder->finish().write(path);
      } catch (const sky::Error& e) {
        std::fprintf(stderr, "skytoss: %s\n", e.what());
        return 1;
      }
    }
    if (play == 1) firstCoins = r.coinsBefore;
    if (!r.finished) break;
    summary.add(r);
    offline += r.offlinePaid;
    offlinePayments += r.offlinePaid > 0;
    laterPayments += finished > 0 && r.offlinePaid > 0;
    ++finished;
    (r.reachedTop ? tops : rocks)++;
    upgrades += static_cast<int>(r.upgradesBought.size());
    lastCoins = r.coinsAfter;
    if (r.heightGoal > best) best = r.heightGoal;
  }
  const size_t errors = sky::Log::errors().size();
  std::printf("%d of %d level plays finished: %d reached the top, %d hit a rock; best height %d; coins %d -> %d; "
              "%d upgrades bought; %.3f s CPU per level play; %zu logged errors.\n",
              finished, options.levels, tops, rocks, static_cast<int>(best), firstCoins, lastCoins, upgrades,
              finished ? cpu / finished : 0.0, errors);
  summary.print();
  if (away < 0) std::printf("Offline earnings: %d coins; no earlier session to be away from", offline);
  else std::printf("Offline earnings: %d coins in %d payment(s), for %s h away before this run", offline, offlinePayments,
                   sky::toText(static_cast<float>(away)).c_str());
  std::printf("; %d paid during the run.\n", laterPayments);
  return finished == options.levels && errors == 0 ? 0 : 1;
}

}  // namespace skytoss

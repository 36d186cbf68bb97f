// The economy simulation: players planned, one player played on the real game, worker processes.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "app/Bot.h"
#include "app/Economy.h"
#include "app/EconomyStats.h"
#include "game/Game.h"
#include "platform/core/Log.h"
#include "platform/math/NumberText.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/WallClock.h"
#include "platform/store/SettingsStore.h"
#include "progression/PersistedKeys.h"

namespace skytoss {

namespace {

// The SplitMix64 generator. The state moves on by a fixed odd step and the output is a scrambled
// copy of it, so repeated calls on one state give a repeatable sequence. Unsigned overflow wraps
// by definition and is part of the method.
uint64_t splitmix(uint64_t& s) {
  uint64_t z = (s += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Derives a new seed from two numbers without keeping state, so equal arguments give equal seeds.
// Only b is multiplied, which makes the order of the arguments matter.
uint64_t mix(uint64_t a, uint64_t b) {
  uint64_t s = a ^ (b * 0xD1B54A32D192ED03ull);
  return splitmix(s);
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53. The result can be
// 0 but never 1.
double unit(uint64_t& s) { return static_cast<double>(splitmix(s) >> 11) / static_cast<double>(1ull << 53); }

// Narrows to float first, so only about seven significant digits survive. Coin amounts are written
// as integers and do not pass through here.
std::string num(double v) { return sky::toText(static_cast<float>(v)); }

// Quotes a CSV field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: a,"b becomes "a,""b". splitCsv() undoes this.
std::string quoted(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

std::vector<std::string> splitCsv(const std::string& line) {
  // Starting with one empty field makes n separators give n + 1 fields, so an empty last field is
  // kept.
  std::vector<std::string> out(1);
  bool inQuotes = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      // The doubled quote must be tested before the single one, or the first of the pair would end
      // the quoted part. The extra step of i skips the second.
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') out.back() += '"', ++i;
      else if (c == '"') inQuotes = false;
      else out.back() += c;
    } else if (c == '"') inQuotes = true;
    else if (c == ',') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// A fixed first day, so the game's stamps, and with them the CSV, repeat from run to run.
const sky::WallClock::Universal kFirstDay{std::chrono::hours(24 * 20458 + 9)};  // 2026-01-05 09:00 UTC

}  // namespace

// Returns an empty string on success and otherwise the reason, in which case out is left as it
// was. A single number such as 5 gives the range 5..5.
std::string parseRange(const std::string& text, double min, double max, Range& out) {
  auto number = [](const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // The whole text must be used up, which rejects "3x", and the value must be finite, which
    // rejects "inf", "nan" and numbers too large for a double.
    return end == s.c_str() + s.size() && std::isfinite(v);
  };
  const size_t dots = text.find("..");
  Range r;
  // With a single number the comma expression copies lo to hi and yields true, so both forms end
  // in one flag.
  const bool ok = dots == std::string::npos
                      ? number(text, r.lo) && ((r.hi = r.lo), true)
                      : number(text.substr(0, dots), r.lo) && number(text.substr(dots + 2), r.hi);
  if (!ok) return "'" + text + "' is not a number or a range A..B";
  // Once lo is known not to exceed hi, testing lo against min and hi against max covers both ends.
  if (r.lo > r.hi) return "'" + text + "' runs backwards";
  if (r.lo < min || r.hi > max) return "'" + text + "' leaves " + num(min) + ".." + num(max);
  out = r;
  return "";
}

// Levels outside the ladder take its nearest end: with three prices, level 7 gives the third and
// level -1 the first. An unknown category throws from at().
int CatalogueRun::priceAt(size_t category, int level) const {
  const std::vector<int>& ladder = prices.at(category);
  // This has to come before the clamp, whose upper bound would be -1 for an empty ladder and so
  // lie below the lower one.
  if (ladder.empty()) return 0;
  return ladder[static_cast<size_t>(std::clamp(level, 0, static_cast<int>(ladder.size()) - 1))];
}

// Tells whether the next level changes the value. At the top both indices clamp to the last entry,
// so the answer is false without a special case. For values 1, 1.5, 1.5 level 0 gains, while
// levels 1 and 2 do not.
bool CatalogueRun::gainsAt(size_t category, int level) const {
  const std::vector<float>& ladder = values.at(category);
  if (ladder.empty()) return false;
  const int last = static_cast<int>(ladder.size()) - 1;
  return ladder[static_cast<size_t>(std::clamp(level + 1, 0, last))] != ladder[static_cast<size_t>(std::clamp(level, 0, last))];
}

// The plan follows from the settings and the index alone, so a player comes out the same whichever
// worker plays it and in whatever order.
PlayerPlan planPlayer(const SimulationPlan& plan, int index) {
  // Divides rounding up, so a last, shorter session is counted: 50 levels at 8 per session give 57
  // / 8 = 7. The max() keeps the divisor from being zero.
  const int sessions = (plan.levels + std::max(1, plan.sessionPlays) - 1) / std::max(1, plan.sessionPlays);
  PlayerPlan p;
  p.index = index;
  p.seed = mix(plan.seed, static_cast<uint64_t>(index));
  p.skill = skillOf(index, plan.players, plan.skill);
  uint64_t s = mix(p.seed, 0xA3A7);
  for (int k = 0; k < sessions; ++k) {
    const double h = plan.awayHours.lo + (plan.awayHours.hi - plan.awayHours.lo) * unit(s);
    // The first session follows no absence, so it gets 0, though a number is drawn for it too.
    // Otherwise 1.2345 hours is 74.07 minutes, rounded to 74 and stored as 74 / 60.
    p.awayHours.push_back(k == 0 ? 0.0 : std::round(h * 60.0) / 60.0);  // whole minutes
  }
  return p;
}

// The columns must keep the order in which csvLine() writes and parseCsvLine() reads them; a new
// one changes all three and the field count checked there.
const char* csvHeader() {
  return "catalogue,player,skill,session,play,level,scene,away_hours,power,max_height,reached_height,outcome,"
         "coins_before,paid,offline,spent,coins_after,upgrades,upgrade_levels,seconds,errors";
}

std::string csvLine(const PlayRow& r) {
  std::ostringstream s;
  std::string levels;
  // Semicolons keep the list inside one CSV field: levels 2, 1 and 3 become 2;1;3.
  for (size_t i = 0; i < r.levelsAfter.size(); ++i) levels += (i ? ";" : "") + std::to_string(r.levelsAfter[i]);
  s << quoted(r.catalogue) << ',' << r.player << ',' << num(r.skill) << ',' << r.session << ',' << r.play << ','
    << r.level << ',' << r.scene << ',' << num(r.awayHours) << ',' << num(r.power) << ',' << num(r.maxHeight) << ','
    << num(r.reachedHeight) << ',' << quoted(r.outcome) << ',' << r.coinsBefore << ',' << r.paid << ','
    << r.offline << ',' << r.spent << ',' << r.coinsAfter << ',' << quoted(r.upgrades) << ',' << levels << ','
    << num(r.seconds) << ',' << r.errors;
  return s.str();
}

bool parseCsvLine(const std::string& line, PlayRow& r, std::string& why) {
  const std::vector<std::string> f = splitCsv(line);
  // This check keeps every f[i++] below within bounds. When it fails, r is untouched; a bad number
  // further on leaves r partly filled.
  if (f.size() != 21) {
    why = "has " + std::to_string(f.size()) + " fields, not 21";
    return false;
  }
  try {
    r = PlayRow();
    size_t i = 0;
    r.catalogue = f[i++];
    r.player = std::stoi(f[i++]);
    r.skill = std::stod(f[i++]);
    r.session = std::stoi(f[i++]);
    r.play = std::stoi(f[i++]);
    r.level = std::stoi(f[i++]);
    r.scene = std::stoi(f[i++]);
    r.awayHours = std::stod(f[i++]);
    r.power = std::stod(f[i++]);
    r.maxHeight = std::stod(f[i++]);
    r.reachedHeight = std::stod(f[i++]);
    r.outcome = f[i++];
    r.coinsBefore = std::stoi(f[i++]);
    r.paid = std::stoi(f[i++]);
    r.offline = std::stoi(f[i++]);
    r.spent = std::stoi(f[i++]);
    r.coinsAfter = std::stoi(f[i++]);
    r.upgrades = f[i++];
    std::istringstream lv(f[i++]);
    // An empty field yields no parts, so levelsAfter stays empty.
    for (std::string part; std::getline(lv, part, ';');) r.levelsAfter.push_back(std::stoi(part));
    r.seconds = std::stod(f[i++]);
    r.errors = std::stoi(f[i++]);
  } catch (const std::logic_error&) {
    why = "has a field that is not a number";
    return false;
  }
  return true;
}

std::vector<PlayRow> readCsv(const std::string& text) {
  std::vector<PlayRow> rows;
  std::istringstream in(text);
  std::string line, why;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // The header is skipped by position, without being compared. Blank lines are skipped but still
    // counted, so the number in the error is that of the line in the file.
    if (n == 1 || line.empty()) continue;
    PlayRow r;
    if (!parseCsvLine(line, r, why)) throw std::runtime_error("levels.csv line " + std::to_string(n) + " " + why);
    rows.push_back(std::move(r));
  }
  return rows;
}

// Plays one player through all sessions and returns a row for each level play. Every session gets
// a new host on the same dataDir, so progress passes between sessions only through what the game
// saved. After an unfinished play the rows end early, with that play as the last.
std::vector<PlayRow> simulatePlayer(const CatalogueRun& catalogue, const PlayerPlan& player,
                                    const SimulationPlan& plan, const std::string& dataDir,
                                    const std::function<void()>& onPlay) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A save left from an earlier run would give the player coins and upgrades at the start.
  fs::remove_all(dataDir, ec);
  fs::create_directories(dataDir, ec);
  std::vector<PlayRow> rows;
  sky::WallClock::Universal now = kFirstDay;
  const auto frame = std::chrono::duration_cast<sky::WallClock::Duration>(std::chrono::duration<double>(plan.frameTime));
  int play = 0;
  for (int session = 0; play < plan.levels; ++session) {
    const double away = session < static_cast<int>(player.awayHours.size()) ? player.awayHours[session] : 0.0;
    // The absence is added to the time at which the last session ended, before the new host
    // exists.
    now += std::chrono::duration_cast<sky::WallClock::Duration>(std::chrono::duration<double>(away * 3600.0));
    sky::HostOptions o;
    o.dataDir = dataDir;
    o.contentDir = catalogue.contentDir;
    o.frameTime = plan.frameTime;
    // The session number goes into the seed, so sessions differ from each other but repeat from
    // run to run. The bot's seed below is mixed with another number.
    o.seed = mix(player.seed, static_cast<uint64_t>(session) + 1);
    std::unique_ptr<sky::HeadlessHost> host = makeHeadlessGameHost(o);
    // The calls to current() below have to reach this session's host, so it is made current first.
    host->runtime().makeCurrent();
    sky::SceneManager::current().setAsyncLoadsFinishInFrame(true);
    // The game reads the wall clock for its offline stamp: it runs with the frames and jumps ahead by
    // the time away between sessions, so the game itself measures the absence and pays for it.
    sky::WallClock& clock = sky::WallClock::current();
    // The clock must be set before the first scene loads, or the game could read a time that does
    // not include the absence.
    clock.setNow(now);
    sky::Log::clear();
    sky::SceneManager::current().loadSceneNow(0);
    BotOptions b;
    b.skill = player.skill;
    b.seed = mix(player.seed, 0xB07 + static_cast<uint64_t>(session));
    b.pacedLoads = false;
    b.timeLimit = 900.0f;  // a high throw climbs for minutes; the run measures, it does not give up
    Bot bot(*host, b);
    // Game time moves one frame for each frame the bot runs, so the stamps do not depend on how
    // fast the machine is.
    bot.onFrame([&] { clock.advance(frame); });
    bool failed = false;
    // The second condition cuts the last session short: with 50 levels at 8 per session, the
    // seventh has two plays.
    for (int k = 0; k < plan.sessionPlays && play < plan.levels; ++k) {
      // The log runs through the whole session, so the errors of one play are the difference
      // between the counts before and after it.
      const size_t errorsBefore = sky::Log::errors().size();
      const LevelPlayReport r = bot.playOne();
      ++play;
      PlayRow row;
      row.catalogue = catalogue.name;
      row.player = player.index;
      row.skill = player.skill;
      row.session = session + 1;
      row.play = play;
      row.level = r.level;
      row.scene = r.sceneIndex;
      // Only the first play of a session carries the absence, so adding up the column does not
      // count it again.
      row.awayHours = k == 0 ? away : 0.0;
      row.power = r.power;
      row.maxHeight = r.heightGoal;
      row.reachedHeight = std::floor(r.heightReached);
      row.outcome = !r.finished ? "unfinished: " + r.failure : r.reachedTop ? "top" : "rock";
      row.coinsBefore = r.coinsBefore;
      row.paid = r.coinsPaid;
      row.offline = r.coinsOffline;
      row.spent = r.coinsSpent;
      // An unfinished play does not use the coins of its report; the saved total is read instead.
      row.coinsAfter = r.finished ? r.coinsAfter : sky::Settings::getInt(skytoss::PersistedKeys::totalCoins);
      for (size_t i = 0; i < r.purchases.size(); ++i)
        row.upgrades += (i ? ";" : "") + r.purchases[i].name + ":" + std::to_string(r.purchases[i].level);
      // The levels as the game saved them.
      for (const std::string& name : catalogue.categories)
        row.levelsAfter.push_back(sky::Settings::getInt(skytoss::PersistedKeys::upgradeLevelPrefix + name, 1));
      row.seconds = r.seconds;
      row.errors = static_cast<int>(sky::Log::errors().size() - errorsBefore);
      rows.push_back(std::move(row));
      if (onPlay) onPlay();
      if (!r.finished) {
        failed = true;
        break;
      }
    }
    // The player leaves from the next level's shop, as one closing the game would, and the game saves
    // its stamp.
    if (!failed) bot.reachLevelScene();
    host->notifyQuitting();
    // The time is taken after the quit has been notified and before the host goes, and the next
    // session counts its absence from here.
    now = clock.nowUniversal();
    host.reset();
    if (failed) break;
  }
  return rows;
}

// Counts the processors this process may run on, which an affinity mask can make fewer than the
// machine has. If the mask cannot be read, it answers 1.
int usableCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 1;
}

// Shares the tasks among forked processes and waits for them all. A worker writes one byte to its
// pipe for each level play, and its closed pipe tells the parent that it has ended. An empty
// result means that every worker succeeded.
std::vector<std::string> runInWorkers(const std::vector<int>& tasks, int jobs, int64_t totalPlays,
                                      const std::function<bool(int, const std::function<void()>&)>& work,
                                      const volatile int* stop) {
  std::vector<std::string> failures;
  if (tasks.empty()) return failures;
  jobs = std::max(1, std::min(jobs, static_cast<int>(tasks.size())));
  struct Worker {
    pid_t pid = -1;
    int fd = -1;
  };
  std::vector<Worker> workers;
  // Text still in the buffers would be copied into each child by fork and could be printed again
  // from there.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t parent = getpid();
  for (int w = 0; w < jobs; ++w) {
    int fds[2];
    if (pipe(fds) != 0) {
      failures.push_back(std::string("cannot make a pipe: ") + std::strerror(errno));
      // Workers already started carry on, and the entry in failures tells the caller that the run
      // is not complete.
      break;
    }
    const pid_t pid = fork();
    if (pid < 0) {
      failures.push_back(std::string("cannot start a worker: ") + std::strerror(errno));
      close(fds[0]);
      close(fds[1]);
      break;
    }
    if (pid == 0) {
      // A worker: its own process, so every game singleton and service is its own. It ends with the
      // run: a worker left playing after its parent is gone would write into a run nobody finishes.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The parent may have died between fork and prctl, in which case the death signal would
      // never come. A changed parent id shows this.
      if (getppid() != parent) _exit(1);
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      signal(SIGHUP, SIG_DFL);
      close(fds[0]);
      // The child inherits the read ends of the workers started before it and has no use for them.
      for (const Worker& other : workers) close(other.fd);
      bool ok = true;
      const auto done = [fd = fds[1]] {
        const char c = '.';
        while (write(fd, &c, 1) < 0 && errno == EINTR) {
        }
      };
      // Tasks are dealt out in turn, with no talk between processes: of 7 tasks for 3 workers, the
      // first takes 0, 3 and 6, the second 1 and 4, the third 2 and 5.
      for (size_t t = static_cast<size_t>(w); t < tasks.size(); t += static_cast<size_t>(jobs)) {
        try {
          // work() stands before ok, so a failed task does not stop the later ones from running.
          ok = work(tasks[t], done) && ok;
        } catch (const std::exception& e) {
          std::fprintf(stderr, "skytoss: economy task %d: %s\n", tasks[t], e.what());
          ok = false;
        }
      }
      close(fds[1]);
      std::fflush(stderr);
      // _exit skips the exit handlers and static destructors copied from the parent. It does not
      // flush streams either, hence the fflush before it.
      _exit(ok ? 0 : 1);
    }
    // The parent must drop its copy of the write end, or the pipe would never report its end, and
    // later workers would inherit it.
    close(fds[1]);
    workers.push_back({pid, fds[0]});
  }

  const bool bar = isatty(STDERR_FILENO);
  const auto start = std::chrono::steady_clock::now();
  int64_t done = 0;
  int64_t shown = -1;
  auto draw = [&](bool last) {
    if (!bar || (done == shown && !last)) return;
    shown = done;
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int width = 40;
    // For 150 of 600 plays this gives 40 * 150 / 600 = 10 marks. A total of zero shows a full bar
    // and avoids the division.
    const int filled = totalPlays ? static_cast<int>(width * done / totalPlays) : width;
    std::string line = "\r[" + std::string(static_cast<size_t>(filled), '#') +
                       std::string(static_cast<size_t>(width - filled), '.') + "] ";
    char tail[128];
    // Assumes the pace so far holds: 150 of 600 plays in 30 s leave 30 * 450 / 150 = 90 s.
    const double eta = done ? secs * static_cast<double>(totalPlays - done) / static_cast<double>(done) : 0.0;
    std::snprintf(tail, sizeof tail, "%lld/%lld level plays, %.0f s, %.0f s left  ", static_cast<long long>(done),
                  static_cast<long long>(totalPlays), secs, eta);
    std::fprintf(stderr, "%s%s%s", line.c_str(), tail, last ? "\n" : "");
    std::fflush(stderr);
  };
  std::vector<pollfd> open;
  // Finished pipes leave this list, while workers keeps every process id for the waiting at the
  // end.
  for (const Worker& w : workers) open.push_back({w.fd, POLLIN, 0});
  auto lastDraw = std::chrono::steady_clock::now();
  bool stopped = false;
  while (!open.empty()) {
    // Stopped by a signal: the workers end with the run.
    if (!stopped && stop && *stop) {
      stopped = true;
      // The loop goes on after this until each pipe has closed. None of the workers has been
      // waited for yet, so their ids cannot belong to other processes.
      for (const Worker& w : workers) kill(w.pid, SIGKILL);
      failures.push_back("the run was stopped");
    }
    // The timeout of 200 ms makes the loop look at the stop flag and redraw even when no worker
    // reports.
    if (poll(open.data(), open.size(), 200) < 0 && errno != EINTR) break;
    for (size_t i = 0; i < open.size();) {
      if (open[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[256];
        const ssize_t n = read(open[i].fd, buf, sizeof buf);
        if (n > 0) done += n;
        // A read of 0 bytes means that no process holds the write end any more. Erasing moves the
        // next entry to position i, so i must not advance.
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
          close(open[i].fd);
          open.erase(open.begin() + static_cast<long>(i));
          continue;
        }
      }
      ++i;
    }
    if (std::chrono::steady_clock::now() - lastDraw > std::chrono::milliseconds(100)) {
      draw(false);
      lastDraw = std::chrono::steady_clock::now();
    }
  }
  draw(true);
  for (const Worker& w : workers) {
    int status = 0;
    while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Workers killed on purpose are still waited for but not listed one by one, as the stop is
    // already in failures.
    if (stopped) continue;
    if (WIFSIGNALED(status))
      failures.push_back("worker " + std::to_string(w.pid) + " was ended by signal " + std::to_string(WTERMSIG(status)));
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      failures.push_back("worker " + std::to_string(w.pid) + " failed (exit " + std::to_string(WEXITSTATUS(status)) + ")");
  }
  return failures;
}

}  // namespace skytoss

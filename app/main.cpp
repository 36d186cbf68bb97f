// skytoss: the game and its tools, as subcommands. The same command line, built as skytoss-collector,
// carries out the collector's commands, so the game's own start maps none of their server and database
// libraries: skytoss checks their options, then hands the whole command line over to that program.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/CommandTable.h"
#include "app/Commands.h"
#include "platform/store/DataDirLock.h"
#ifdef SKYTOSS_WITH_EDITOR
#include "editor/Editor.h"
#endif

namespace {

// A whole number of at least `least`, said in words when it is not one.
CLI::Validator wholeNumber(long long least, long long most = 2147483647) {
  return CLI::Validator(
      [least, most](std::string& text) -> std::string {
        long long v = 0;
        const char* end = text.data() + text.size();
        // `from_chars` takes no leading blank or plus sign and stops at the first character that
        // does not fit, so "12x" and "3.5" leave `ptr` short of `end`. A number too long for 64
        // bits still consumes its digits, which lets the next test name the limit instead of
        // calling it no number.
        const auto [ptr, ec] = std::from_chars(text.data(), end, v);
        const std::string wanted = least == 0 ? "a whole number of 0 or more" : "a whole number of " +
                                                                                   std::to_string(least) + " or more";
        if (text.empty() || ec == std::errc::invalid_argument || ptr != end) return "expects " + wanted + ", not '" + text + "'";
        // The default limit is the largest 32-bit int, so "2147483648" is refused here rather than
        // overflowing an int option.
        if (ec == std::errc::result_out_of_range || v > most)
          return "expects " + wanted + " up to " + std::to_string(most) + ", not " + text;
        if (v < least) return "expects " + wanted + ", not " + text;
        // An empty string is how a validator tells CLI11 that the value passed.
        return "";
      },
      least == 0 ? "N >= 0" : "N >= " + std::to_string(least));
}

// A number from 0 to 1.
CLI::Validator fraction() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        try {
          size_t used = 0;
          const double v = std::stod(text, &used);
          // `used` must cover the whole text, so "0.5x" fails with 3 of 4 characters read. "nan"
          // parses, but fails both comparisons and is refused too. Text that is no number, or is
          // out of range, throws and ends at the same message.
          if (used == text.size() && v >= 0.0 && v <= 1.0) return "";
        } catch (const std::exception&) {
        }
        return "expects a number from 0 to 1, not '" + text + "'";
      },
      "0..1");
}

// A number from `least` to `most`.
[[maybe_unused]] CLI::Validator numberIn(double least, double most) {
  char range[64];
  std::snprintf(range, sizeof range, "%g to %g", least, most);
  // Built once and copied into the lambda, as the validator outlives this call and `range` does
  // not. With `%g`, bounds of 0.5 and 4 read "0.5 to 4".
  const std::string wanted = range;
  return CLI::Validator(
      [least, most, wanted](std::string& text) -> std::string {
        try {
          size_t used = 0;
          const double v = std::stod(text, &used);
          if (used == text.size() && v >= least && v <= most) return "";
        } catch (const std::exception&) {
        }
        return "expects a number from " + wanted + ", not '" + text + "'";
      },
      wanted);
}

CLI::Validator logLevel() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        for (const char* level : {"debug", "info", "warning", "error", "off"})
          if (text == level) return "";
        return "expects debug, info, warning, error or off, not '" + text + "'";
      },
      "debug|info|warning|error|off");
}

// Whether the command line may choose the command `name`. A command is chosen only by its exact name, so
// the options of every other command need not be built; help (and anything with a short option) builds
// them all, as help may print them.
class Named {
 public:
  // The views point into argv, which must outlive this object. The program name is skipped, and an
  // argc of 0 gives an empty list.
  Named(int argc, char** argv) : args_(argv + 1, argv + (argc > 0 ? argc : 1)) {
    for (const std::string_view a : args_)
      if ((a.size() > 1 && a[0] == '-' && a[1] != '-') || a.rfind("--h", 0) == 0) all_ = true;
  }
  bool operator()(std::string_view name) const {
    if (all_) return true;
    // Any argument equal to the name counts, even the value of some option. The answer may be yes
    // too often, but must not be no for the command that is run, whose options would then be
    // unknown to the parser.
    for (const std::string_view a : args_)
      if (a == name) return true;
    return false;
  }

 private:
  std::vector<std::string_view> args_;
  bool all_ = false;
};

#ifndef SKYTOSS_COLLECTOR_PROGRAM
// Runs the collector program beside this one with the same arguments; returns only when it cannot.
int handOverToCollector(char** argv, const std::string& command) {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  std::string program = "skytoss-collector";
  if (n > 0) {
    // `readlink` writes no terminating zero and returns the length, so the string is cut to that.
    self.resize(static_cast<size_t>(n));
    const size_t slash = self.rfind('/');
    // Swaps the last part of the path: /opt/game/skytoss becomes /opt/game/skytoss-collector. If
    // the link could not be read, the bare name remains.
    program = (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + program;
  }
  // A successful `execv` replaces the process without flushing stdio, so text still buffered would
  // be lost.
  std::fflush(stdout);
  std::fflush(stderr);
  const std::string first = program;
  // The new program sees its own path as its name. The other arguments stay as they were, so it
  // parses the same command line; `first` must live until the call.
  argv[0] = const_cast<char*>(first.c_str());
  execv(program.c_str(), argv);
  // Saved at once, since the printing below may change errno.
  const int err = errno;
  std::fprintf(stderr, "skytoss: '%s' needs the program %s, which could not be started: %s\n", command.c_str(),
               program.c_str(), std::strerror(err));
  // 69 when the program does not exist, 71 for any other reason it would not start.
  return err == ENOENT ? 69 : 71;
}
#endif

}  // namespace

// Declares the options and commands first, parses, and only then acts. CLI11 writes the values
// into the structs declared here, and the commands' lambdas hold references to the same structs,
// so these must live until the chosen command returns. The lambdas read the structs only when run,
// after parsing has filled them.
int main(int argc, char** argv) {
  CLI::App app{"Skytoss: tap to launch, drag to steer, fly as high as you can."};
  app.set_version_flag("--version", std::string("skytoss ") + SKYTOSS_VERSION);
  skytoss::CommonOptions common;
  // The default must be in place before parsing, which overwrites it only when --content is given.
  common.contentDir = SKYTOSS_SOURCE_CONTENT;
  app.add_option("--data-dir", common.dataDir, "Folder of the save data");
  app.add_option("--content", common.contentDir, "Folder of the game content");
  // The limit is the largest signed 64-bit value, which is also the widest the validator can read.
  app.add_option("--seed", common.seed, "Seed of the random generator")->check(wholeNumber(0, 9223372036854775807LL));
  app.add_option("--log-level", common.logLevel, "debug, info, warning, error or off")->check(logLevel());
  app.add_flag("--no-telemetry", common.noTelemetry, "Keep and send no play events");
  app.add_option("--telemetry-url", common.telemetryUrl, "Collector to send play events to (http://HOST:PORT)")
      ->check(CLI::Validator(
          [](std::string& url) -> std::string {
            if ((url.rfind("http://", 0) == 0 && url.size() > 7) || (url.rfind("https://", 0) == 0 && url.size() > 8))
              return "";
            return "expects an http:// or https:// address, not '" + url + "'";
          },
          "URL"));

  // Each command is declared with what carries it out (a command without one cannot be declared).
  skytoss::CommandTable commands(app);
  const Named named(argc, argv);
  skytoss::PlayOptions play;
  auto* playCmd = commands.add("play", "Play the game in a window (the default)", [&] {
    // Called from the commands that play, here, in autoplay and in the default at the end; the
    // others declared here do not call it themselves.
    skytoss::enableTelemetry(common);
    return skytoss::runPlay(common, play);
  });
  // Playing is what happens without a command, so the program itself takes the same options:
  // `skytoss --fullscreen` and `skytoss play --fullscreen` set the same field.
  for (CLI::App* c : {static_cast<CLI::App*>(&app), playCmd}) {
    c->add_flag("--fullscreen", play.fullscreen, "Start in full screen");
    c->add_option("--scene", play.scene, "Start this scene of the scene list instead of the loader");
    c->add_option("--frames", play.frames, "Quit after this many frames")->check(wholeNumber(0));
    c->add_option("--volume", play.volume, "Sound volume, 0 (silent) to 100")->check(wholeNumber(0, 100));
    c->add_option("--record", play.record, "Write a replay of the session to this file");
  }

  skytoss::AutoplayOptions autoplay;
  auto* autoCmd = commands.add("autoplay", "Let a bot play level plays without a person",
                               [&] {
    skytoss::enableTelemetry(common);
    return skytoss::runAutoplay(common, autoplay);
  });
  // Only the options hang on `named`. The command itself is declared in any case, so that the
  // parser knows it and help can list it.
  if (named("autoplay")) {
    autoCmd->add_option("--levels", autoplay.levels, "Number of level plays")->check(wholeNumber(1));
    autoCmd->add_option("--screenshots", autoplay.screenshots, "Folder for rendered frames");
    autoCmd->add_option("--skill", autoplay.skill, "How exactly the bot taps, 0..1")->check(fraction());
    autoCmd->add_option("--size", autoplay.size, "Pixel size of the screenshots, WIDTHxHEIGHT (default 540x960)")
        ->check(CLI::Validator(
            [](std::string& s) {
              int w = 0, h = 0;
              char x = 0, rest = 0;
              // Exactly three conversions must succeed: "390x844" gives 3, "390" gives 1, and
              // "390x844p" gives 4 because `rest` catches the extra character. `%c` takes any
              // separator, so the x is compared afterwards.
              if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 16 || h < 16 ||
                  w > 8192 || h > 8192)
                return "expects WIDTHxHEIGHT in pixels, each 16 to 8192 (such as 390x844), not '" + s + "'";
              return std::string();
            },
            "WIDTHxHEIGHT"));

    autoCmd->add_option("--record", autoplay.record, "Folder for a replay of each level play (each starts a fresh host)");
  }

  skytoss::ReplayOptions replay;
  auto* replayCmd = commands.add("replay", "Play a recorded replay back",
                                 [&] { return skytoss::runReplay(common, replay); });
  if (named("replay")) {
    replayCmd->add_option("file", replay.file, "The replay file")->required();
    replayCmd->add_flag("--verify", replay.verify, "Compare every frame's state with the recording");
    replayCmd->add_option("--screenshots", replay.screenshots, "Folder for a picture every second and at the end");
    replayCmd->add_flag("--window", replay.window, "Show it in a window at the recorded speed");
  }

  commands.add("check", "Validate every scene, template and asset of the content",
               [&] { return skytoss::runCheck(common); });

  skytoss::AuthorOptions author;
  auto* authorCmd = commands.add("author", "Run an authoring command of a component in a scene",
                                 [&] { return skytoss::runAuthor(common, author); });
  if (named("author")) {
    authorCmd->add_option("scene", author.scene, "Scene name or file")->required();
    authorCmd->add_option("--object", author.object, "Path of the object in the scene")->required();
    authorCmd->add_option("--command", author.command, "Name of the authoring command")->required();
    authorCmd->add_flag("--save", author.save, "Write the scene back");
  }

  skytoss::EconomyOptions economy;
  skytoss::EconomyMergeOptions merge;
  CLI::App* mergeCmd = nullptr;  // `economy merge`: carried out by the economy command
  auto* econCmd = commands.add("economy", "Simulate many players on the real game; write levels.csv and report.html", [&] {
    // `*mergeCmd` is true when `merge` was on the command line. The pointer is set by then: this
    // runs only if "economy" was typed, and in that case `named` has let the block below create
    // the subcommand.
    return *mergeCmd ? skytoss::runEconomyMerge(common, merge) : skytoss::runEconomy(common, economy);
  });
  if (named("economy")) {
    econCmd->add_option("--players", economy.players, "Number of simulated players")->check(wholeNumber(1));
    econCmd->add_option("--levels", economy.levels, "Level plays per player")->check(wholeNumber(1));
    econCmd->add_option("--skill", economy.skill, "Skill range A..B in 0..1, spread evenly over the players");
    econCmd->add_option("--away-hours", economy.awayHours, "Hours away between sessions: H, or a range A..B drawn per session");
    econCmd->add_option("--session-plays", economy.sessionPlays, "Level plays in one session")->check(wholeNumber(1));
    econCmd->add_option("--out", economy.out, "Folder for levels.csv and report.html");
    econCmd->add_option("--catalogue", economy.catalogue, "Another upgrade catalogue to run the same players on, side by side");
    econCmd->add_option("--jobs", economy.jobs, "Worker processes (default: one per CPU the program may use)")->check(wholeNumber(0));
    econCmd->add_flag("--keep-saves", economy.keepSaves, "Keep each player's save folder under OUT/saves");
    econCmd->add_option("--shard", economy.shard, "Run part K of N of the players (K, K+N, ...); merge the parts with 'economy merge'");
    econCmd->add_flag("--resume", economy.resume, "Continue an interrupted run into the same --out from its finished players");
    econCmd->add_option("--targets", economy.targets, "Targets file of the verdict (default: content/catalogue/targets.txt)");
    econCmd->add_flag("--identity", economy.identity, "Print the build and content hashes a shard of this machine carries, and stop");
    mergeCmd = econCmd->add_subcommand("merge", "Merge the shards of one run (folders of 'economy --shard K/N') into levels.csv and report.html");
    // Options that `merge` does not know are passed up to the parent command instead of being
    // refused.
    mergeCmd->fallthrough();
    mergeCmd->add_option("shards", merge.shards, "The shards' output folders")->required();
    // Its own field: an --out after `merge` does not touch `economy.out`.
    mergeCmd->add_option("--out", merge.out, "Folder for the merged levels.csv and report.html");
    mergeCmd->add_option("--targets", merge.targets, "Targets file of the verdict (default: content/catalogue/targets.txt)");
  }

  skytoss::CollectOptions collect;
  // Declared in both programs with the same options, so a mistake is reported here before any
  // other program starts. Only the collector program carries it out; this one replaces itself with
  // that program, and returns from the call only if that fails.
  auto* collectCmd = commands.add("collect", "Receive players' telemetry over HTTP and store it", [&] {
#ifdef SKYTOSS_COLLECTOR_PROGRAM
    return skytoss::runCollect(common, collect);
#else
    return handOverToCollector(argv, "collect");
#endif
  });
  if (named("collect")) {
    collectCmd->add_option("--listen", collect.listen, "HOST:PORT to listen on (port 0: a free one, printed)");
    collectCmd->add_option("--store", collect.store, "sqlite:PATH or postgresql://...");
    collectCmd->add_option("--rate", collect.batchesPerSecond, "Batches per second one install may send")
        ->check(CLI::PositiveNumber);
    // 0 is let through as the value for the default, and 4096 is the most accepted.
    collectCmd->add_option("--threads", collect.threads, "Request threads (default: four per core)")->check(wholeNumber(0, 4096));
  }

  skytoss::LiveReportOptions live;
  auto* liveCmd = commands.add("live-report", "Write the page of what players did, beside the simulation", [&] {
#ifdef SKYTOSS_COLLECTOR_PROGRAM
    return skytoss::runLiveReport(common, live);
#else
    return handOverToCollector(argv, "live-report");
#endif
  });
  if (named("live-report")) {
    liveCmd->add_option("--store", live.store, "sqlite:PATH or postgresql://...")->required();
    liveCmd->add_option("--out", live.out, "Folder for report.html");
    liveCmd->add_option("--catalogue", live.catalogue, "The catalogue the players had (default: the content's)");
    liveCmd->add_flag("--summary", live.summary, "Print one JSON line of totals");
    liveCmd->add_option("--simulated-players", live.simulatedPlayers, "Players of the simulated side (0: none)")
        ->check(wholeNumber(0, 100000));
  }

#ifdef SKYTOSS_WITH_EDITOR
  skytoss::editor::EditorOptions edit;
  auto* editCmd = commands.add("edit", "Open the level editor on a scene (or the scene picker)", [&] {
    // Copied inside the lambda because `common` is filled only by parsing, after this declaration.
    // A seed of 0 becomes 1.
    edit.contentDir = common.contentDir;
    edit.dataDir = common.dataDir;
    edit.seed = common.seed ? common.seed : 1;
    // The editor opens the player's store too: one copy per folder, as for the game.
    std::unique_ptr<sky::DataDirLock> lock;
    // `lock` is a local of this lambda, so it is held until the editor has returned. Without the
    // lock the command ends with 1 and no editor opens.
    if (!skytoss::lockDataDir(common, lock)) return 1;
    return skytoss::editor::runEditor(edit);
  });
  if (named("edit")) {
    editCmd->add_option("scene", edit.scene, "Scene name or file under the content folder");
    editCmd->add_option("--ui-scale", edit.uiScale, "Size of the editor's panels and text (0.5 to 4; default: the display's)")
        ->check(numberIn(skytoss::editor::kLeastUiScale, skytoss::editor::kMostUiScale));
  }
#endif

  // Help and version requests are exceptions derived from ParseError, so they must be caught
  // before it; otherwise asking for help would be printed as a mistake and end with 2. For them
  // `app.exit` prints the text and gives the success code.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line in words, and the usual exit code of a command-line mistake.
    std::fprintf(stderr, "skytoss: %s (see skytoss --help)\n", e.what());
    return 2;
  }
#ifndef SKYTOSS_COLLECTOR_PROGRAM
  // Before anything of this program's own is set up: the collector program does that itself.
  for (CLI::App* handed : {collectCmd, liveCmd})
    if (handed->parsed()) return commands.run([] { return 70; });
#endif
  // Must follow parsing, which fills `common`, and come before the command that depends on it. In
  // the game's program, collect and live-report have already returned above.
  skytoss::applyCommon(common);
  // The lambda is for a command line without a command: it plays, just as `play` does, with the
  // options the program itself took into the same struct.
  return commands.run([&] {
    skytoss::enableTelemetry(common);
    return skytoss::runPlay(common, play);
  });
}

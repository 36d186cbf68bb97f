// The subcommands of the skytoss program.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

namespace sky {
class DataDirLock;
}

namespace skytoss {

struct CommonOptions {
  std::string dataDir;
  std::string contentDir;
  uint64_t seed = 0;
  std::string logLevel = "warning";
  bool noTelemetry = false;   ///< keep and send no events
  std::string telemetryUrl;   ///< the collector; empty: the content's, if it names one
};

struct PlayOptions {
  bool fullscreen = false;
  std::string scene;
  int frames = 0;
  int volume = 100;  ///< percent of full
  std::string record;  ///< replay file of the session
};

struct AutoplayOptions {
  int levels = 3;
  std::string screenshots;
  double skill = 0.8;
  std::string size = "540x960";  ///< of the screenshots, WIDTHxHEIGHT
  std::string record;  ///< folder for one replay file per level play
};

struct ReplayOptions {
  std::string file;
  bool verify = false;
  std::string screenshots;
  bool window = false;
};

struct EconomyOptions {
  int players = 100;
  int levels = 50;
  std::string skill = "0.2..1";
  std::string awayHours = "1..16";
  int sessionPlays = 5;
  std::string out = "economy";
  std::string catalogue;
  int jobs = 0;  ///< 0: one worker per CPU the process may use
  bool keepSaves = false;
  std::string shard;  ///< "K/N": players K, K+N, ... of the run; empty for all
  bool resume = false;  ///< continue an interrupted run from its finished blocks
  bool identity = false;  ///< print the build and content this program runs, and stop
  std::string targets;  ///< the targets file; empty: the one beside the content's catalogue
};

struct EconomyTargets;

struct EconomyMergeOptions {
  std::vector<std::string> shards;  ///< the shards' output folders
  std::string out = "economy";
  std::string targets;  ///< the targets file; empty: the one beside the content's catalogue
};

/// The targets of a run: `file`, or the file beside the catalogue of `contentDir`, or the built-in ones
/// when there is none. False and why when a file is named and cannot be read.
bool economyTargets(const std::string& file, const std::string& contentDir, EconomyTargets& out, std::string& why);

struct AuthorOptions {
  std::string scene;
  std::string object;
  std::string command;
  bool save = false;
};

struct CollectOptions {
  std::string listen = "127.0.0.1:8090";
  std::string store = "sqlite:telemetry-events.db";
  double batchesPerSecond = 20;  ///< per install, after a burst of four times as many
  int threads = 0;               ///< 0: four per core, at least 8
};

struct LiveReportOptions {
  std::string store;
  std::string out = "live-report";
  std::string catalogue;  ///< the catalogue the players had, for the simulated side
  bool summary = false;   ///< print one JSON line of totals
  int simulatedPlayers = 100;
};

/// Sets the log level and resolves the default data dir.
void applyCommon(CommonOptions& common);
/// Lets the hosts of this process send telemetry as the options say (a command that plays for a person).
void enableTelemetry(const CommonOptions& common);
/// Takes the data folder's lock into `lock`; false (with one line on stderr) when another copy holds it.
bool lockDataDir(const CommonOptions& common, std::unique_ptr<sky::DataDirLock>& lock);
/// `text` safe to print on a terminal: control characters, escape sequences and bytes that are not
/// UTF-8 written out as \xNN, so a string read from a file cannot drive the terminal.
std::string terminalText(std::string_view text);
/// Prints a content error as such; the exit code of a command that met one.
int contentFailure(const std::exception& e);
int runPlay(const CommonOptions& common, const PlayOptions& options);
int runAutoplay(const CommonOptions& common, const AutoplayOptions& options);
int runCheck(const CommonOptions& common);
int runAuthor(const CommonOptions& common, const AuthorOptions& options);
int runEconomy(const CommonOptions& common, const EconomyOptions& options);
/// `skytoss economy merge`: the shards of one run into its levels.csv and report.
int runEconomyMerge(const CommonOptions& common, const EconomyMergeOptions& options);
int runReplay(const CommonOptions& common, const ReplayOptions& options);
int runCollect(const CommonOptions& common, const CollectOptions& options);
int runLiveReport(const CommonOptions& common, const LiveReportOptions& options);

}  // namespace skytoss

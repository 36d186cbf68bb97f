// The subcommands of the skytoss program.
#pragma once
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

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
  int jobs = 0;  ///< 0: one worker per core
  bool keepSaves = false;
};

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
/// Prints a content error as such; the exit code of a command that met one.
int contentFailure(const std::exception& e);
int runPlay(const CommonOptions& common, const PlayOptions& options);
int runAutoplay(const CommonOptions& common, const AutoplayOptions& options);
int runCheck(const CommonOptions& common);
int runAuthor(const CommonOptions& common, const AuthorOptions& options);
int runEconomy(const CommonOptions& common, const EconomyOptions& options);
int runReplay(const CommonOptions& common, const ReplayOptions& options);
int runCollect(const CommonOptions& common, const CollectOptions& options);
int runLiveReport(const CommonOptions& common, const LiveReportOptions& options);

}  // namespace skytoss

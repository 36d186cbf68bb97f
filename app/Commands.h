// The subcommands of the skytoss program.
#pragma once
#include <cstdint>
#include <string>

namespace skytoss {

struct CommonOptions {
  std::string dataDir;
  std::string contentDir;
  uint64_t seed = 0;
  std::string logLevel = "warning";
};

struct PlayOptions {
  bool fullscreen = false;
  std::string scene;
  int frames = 0;
  std::string record;  ///< replay file of the session
};

struct AutoplayOptions {
  int levels = 3;
  std::string screenshots;
  double skill = 0.8;
  std::string record;  ///< folder for one replay file per level play
};

struct ReplayOptions {
  std::string file;
  bool verify = false;
  std::string screenshots;
  bool window = false;
};

struct AuthorOptions {
  std::string scene;
  std::string object;
  std::string command;
  bool save = false;
};

/// Sets the log level and resolves the default data dir.
void applyCommon(CommonOptions& common);
int runPlay(const CommonOptions& common, const PlayOptions& options);
int runAutoplay(const CommonOptions& common, const AutoplayOptions& options);
int runCheck(const CommonOptions& common);
int runAuthor(const CommonOptions& common, const AuthorOptions& options);
int runReplay(const CommonOptions& common, const ReplayOptions& options);

}  // namespace skytoss

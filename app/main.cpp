// skytoss: the game and its tools, as subcommands.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "app/Commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Skytoss: tap to launch, drag to steer, fly as high as you can."};
  app.set_version_flag("--version", std::string("skytoss ") + SKYTOSS_VERSION);
  skytoss::CommonOptions common;
  common.contentDir = SKYTOSS_SOURCE_CONTENT;
  app.add_option("--data-dir", common.dataDir, "Folder of the save data");
  app.add_option("--content", common.contentDir, "Folder of the game content");
  app.add_option("--seed", common.seed, "Seed of the random generator");
  app.add_option("--log-level", common.logLevel, "debug, info, warning, error or off");

  skytoss::PlayOptions play;
  auto* playCmd = app.add_subcommand("play", "Play the game in a window (the default)");
  playCmd->fallthrough();
  for (CLI::App* c : {static_cast<CLI::App*>(&app), playCmd}) {
    c->add_flag("--fullscreen", play.fullscreen, "Start in full screen");
    c->add_option("--scene", play.scene, "Start this scene of the scene list instead of the loader");
    c->add_option("--frames", play.frames, "Quit after this many frames");
    c->add_option("--record", play.record, "Write a replay of the session to this file");
  }

  skytoss::AutoplayOptions autoplay;
  auto* autoCmd = app.add_subcommand("autoplay", "Let a bot play level plays without a person");
  autoCmd->fallthrough();  // common options may follow the subcommand
  autoCmd->add_option("--levels", autoplay.levels, "Number of level plays")->check(CLI::PositiveNumber);
  autoCmd->add_option("--screenshots", autoplay.screenshots, "Folder for rendered frames");
  autoCmd->add_option("--skill", autoplay.skill, "How exactly the bot taps, 0..1")->check(CLI::Range(0.0, 1.0));

  autoCmd->add_option("--record", autoplay.record, "Folder for a replay of each level play (each starts a fresh host)");

  skytoss::ReplayOptions replay;
  auto* replayCmd = app.add_subcommand("replay", "Play a recorded replay back");
  replayCmd->fallthrough();
  replayCmd->add_option("file", replay.file, "The replay file")->required();
  replayCmd->add_flag("--verify", replay.verify, "Compare every frame's state with the recording");
  replayCmd->add_option("--screenshots", replay.screenshots, "Folder for a picture every second and at the end");
  replayCmd->add_flag("--window", replay.window, "Show it in a window at the recorded speed");

  auto* checkCmd = app.add_subcommand("check", "Validate every scene, template and asset of the content");
  checkCmd->fallthrough();  // so `check --content DIR` reads the common option

  skytoss::AuthorOptions author;
  auto* authorCmd = app.add_subcommand("author", "Run an authoring command of a component in a scene");
  authorCmd->fallthrough();  // so `author ... --content DIR` reads the common option
  authorCmd->add_option("scene", author.scene, "Scene name or file")->required();
  authorCmd->add_option("--object", author.object, "Path of the object in the scene")->required();
  authorCmd->add_option("--command", author.command, "Name of the authoring command")->required();
  authorCmd->add_flag("--save", author.save, "Write the scene back");

  CLI11_PARSE(app, argc, argv);
  skytoss::applyCommon(common);
  if (*autoCmd) return skytoss::runAutoplay(common, autoplay);
  if (*checkCmd) return skytoss::runCheck(common);
  if (*authorCmd) return skytoss::runAuthor(common, author);
  if (*replayCmd) return skytoss::runReplay(common, replay);
  return skytoss::runPlay(common, play);
}

// A replay played as `skytoss replay` plays it: on a fresh headless host over a data dir of its own.
#pragma once
#include <memory>

#include "game/Game.h"
#include "platform/host/Host.h"
#include "platform/replay/ReplayPlayer.h"
#include "support/TempDir.h"

namespace skytoss::testing {

/// The player, started: the test plays its frames. The player goes first, then the host, then the folder.
struct ReplayPlayback {
  TempDir dir;
  std::unique_ptr<sky::HeadlessHost> host;
  std::unique_ptr<sky::ReplayPlayer> player;

  explicit ReplayPlayback(const sky::Replay& replay) {
    sky::ReplayPlayer::prepareDataDir(replay, dir.str());
    sky::HostOptions o;
    o.dataDir = dir.str();
    o.contentDir = SKYTOSS_SOURCE_CONTENT;
    o.seed = replay.seed;
    host = makeHeadlessGameHost(o);
    host->runtime().makeCurrent();
    player = std::make_unique<sky::ReplayPlayer>(*host, replay);
    player->start();
  }
};

}  // namespace skytoss::testing

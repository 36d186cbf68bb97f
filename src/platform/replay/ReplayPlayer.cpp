/*
 * Drives a host through a recorded run and finds where the two first part ways. The constructor
 * puts the wall clock under script, holds asynchronous scene loads and registers an input source.
 * start() then repeats the setup, and each playFrame() hands over one frame's events, clock
 * readings and load release before it runs the host. compare() follows the setup and each frame;
 * it keeps only the first difference and, at a recorded checkpoint, names the objects behind it.
 */
#include "platform/replay/ReplayPlayer.h"

#include <filesystem>

#include "platform/replay/ReplayRecorder.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/WallClock.h"
#include "platform/store/SettingsStore.h"

namespace sky {
namespace {

std::vector<WallClock::Universal> readingsOf(const ReplayFrame& f) {
  std::vector<WallClock::Universal> out;
  for (int64_t ns : f.wallReadings)
    out.emplace_back(std::chrono::duration_cast<WallClock::Duration>(std::chrono::nanoseconds(ns)));
  return out;
}

// Focus, pause and quit go straight to the runtime; the remaining kinds change the input state.
void deliver(Host& host, const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::Focus: host.runtime().deliverFocus(e.code != 0); break;  // its release is journaled on its own
    case K::Paused: host.runtime().deliverPaused(e.code != 0); break;
    case K::Quitting: host.runtime().deliverQuitting(); break;
    default: host.input().apply(e); break;
  }
}

}  // namespace

std::string ReplayDifference::describe() const {
  std::string s = frame == 0 ? std::string("The setup (start scene load) differs") : "Frame " + std::to_string(frame) + " differs";
  s += " from the recording in: " + lanes + ".";
  if (!objects.empty()) {
    s += " Objects that differ:";
    for (const std::string& o : objects) s += " " + o + ";";
    // Drops the last semicolon, so objects A/B and C read "Objects that differ: A/B; C."
    s.pop_back();
    s += ".";
  }
  return s;
}

/// The recorded events that came during a frame's input poll.
class ReplayPlayer::Feed : public InputSource {
 public:
  explicit Feed(Host& host) : host_(host) {}
  void pump(InputState&) override {
    for (const InputEvent& e : pending) deliver(host_, e);
    // Emptied after delivery, so another pump cannot deliver the same events twice.
    pending.clear();
  }
  std::vector<InputEvent> pending;

 private:
  Host& host_;
};

void ReplayPlayer::prepareDataDir(const Replay& replay, const std::string& dataDir) {
  std::filesystem::create_directories(dataDir);
  SettingsStore store(dataDir);
  restoreSettings(store, replay.settings);
}

ReplayPlayer::ReplayPlayer(Host& host, const Replay& replay) : host_(host), replay_(replay) {
  Runtime& rt = host.runtime();
  if (WallClock* clock = rt.service<WallClock>()) {
    const auto first = replay.setup.wallReadings.empty() ? 0 : replay.setup.wallReadings.front();
    clock->startScripted(WallClock::Universal(std::chrono::duration_cast<WallClock::Duration>(std::chrono::nanoseconds(first))));
    clock->scriptReadings(readingsOf(replay.setup));
  }
  if (SceneManager* scenes = rt.service<SceneManager>()) scenes->holdAsyncLoads(true);
  feed_ = std::make_unique<Feed>(host);
  host.addInputSource(feed_.get());
  // Made before the start scene loads, as in the recorder, so both runs number the game's objects
  // from the same point.
  digest_ = std::make_unique<StateDigest>(host);
}

// The host holds a plain pointer to the feed, so it must be taken out before feed_ is destroyed.
ReplayPlayer::~ReplayPlayer() { host_.removeInputSource(feed_.get()); }

void ReplayPlayer::start() {
  for (const InputEvent& e : replay_.setup.events) deliver(host_, e);
  // SceneManager::current() on the next line depends on which runtime is current.
  host_.runtime().makeCurrent();
  SceneManager::current().loadSceneNow(replay_.startScene);
  compare(replay_.setup, 0);
}

bool ReplayPlayer::playFrame() {
  if (next_ >= frameCount()) return false;
  const ReplayFrame& f = replay_.frames[static_cast<size_t>(next_)];
  // Events before the frame's own input poll come first; the rest arrive during it.
  size_t poll = 0;
  while (poll < f.events.size() && f.events[poll].kind != InputEvent::Kind::FrameBegin) ++poll;
  // With events A, B, FrameBegin, C, poll is 2: A and B are delivered here, C waits for the pump,
  // and the marker itself is skipped. Without a marker poll equals the size, so all are delivered
  // here, and the min() below keeps the start of the pending range at the end of the list.
  for (size_t i = 0; i < poll && i < f.events.size(); ++i) deliver(host_, f.events[i]);
  feed_->pending.assign(f.events.begin() + static_cast<std::ptrdiff_t>(std::min(poll + 1, f.events.size())), f.events.end());
  if (WallClock* clock = host_.runtime().service<WallClock>()) clock->scriptReadings(readingsOf(f));
  if (f.asyncLoadCompleted)
    if (SceneManager* scenes = host_.runtime().service<SceneManager>()) scenes->completeAsyncLoadThisFrame();
  host_.frame(f.frameTime);
  // Advanced before the comparison, so the first frame is reported as 1 and 0 stays free for the
  // setup.
  ++next_;
  compare(f, next_);
  return true;
}

void ReplayPlayer::compare(const ReplayFrame& recorded, int64_t frameNumber) {
  lastDigest_ = digest_->frameDigest();
  // Later mismatches are ignored, because they may only follow from the first one.
  if (difference_.frame < 0 && lastDigest_ != recorded.digest) {
    difference_.frame = frameNumber;
    difference_.lanes = StateDigest::differingLanes(recorded.digest, lastDigest_);
  }
  if (difference_.frame < 0 || traced_ || !recorded.checkpoint) return;
  // The first checkpoint at or after the difference names the objects.
  traced_ = true;
  const ReplayCheckpoint now = digest_->checkpoint();
  const std::vector<std::string> paths = digest_->objectPaths();
  const auto& was = recorded.checkpoint->objectHashes;
  // Hashes are matched by position in creation order, and paths has the same order as now. An
  // object missing from one run therefore shifts those after it, which is why differing counts are
  // reported too.
  const size_t common = std::min(was.size(), now.objectHashes.size());
  for (size_t i = 0; i < common && difference_.objects.size() < 12; ++i)
    if (was[i] != now.objectHashes[i]) difference_.objects.push_back(paths[i]);
  if (was.size() != now.objectHashes.size())
    difference_.objects.push_back("(the recording had " + std::to_string(was.size()) + " live objects, this run " +
                                  std::to_string(now.objectHashes.size()) + ")");
}

}  // namespace sky

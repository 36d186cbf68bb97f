/*
 * Records a running host by hanging an input journal, a wall-clock reading log and a frame
 * observer on it. Journal and log fill two shared buffers, which the first frameStarting() empties
 * into the setup and frameFinished() empties into each frame, together with a state digest. Frames
 * are kept in memory, or go to the streams if there are some; streams have to be added before the
 * first frame. finish() adds a closing checkpoint, ends the streams and detaches from the host.
 */
#include "platform/replay/ReplayRecorder.h"


#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

namespace sky {
namespace {

int64_t nanos(WallClock::Universal t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

std::vector<int64_t> toNanos(const std::vector<WallClock::Universal>& readings) {
  std::vector<int64_t> out;
  out.reserve(readings.size());
  for (auto r : readings) out.push_back(nanos(r));
  return out;
}

}  // namespace

std::vector<StoredSetting> snapshotSettings(const SettingsStore& store) {
  std::vector<StoredSetting> out;
  for (const std::string& key : store.keys()) {
    StoredSetting s;
    s.key = key;
    s.type = store.typeOf(key);
    // Keys of other types are left out, so restoreSettings() can write whatever is neither 'i' nor
    // 'f' as a string.
    if (s.type == 'i') s.integer = store.getInt(key);
    else if (s.type == 'f') s.number = store.getFloat(key);
    else if (s.type == 's') s.text = store.getString(key);
    else continue;  // nothing the game writes
    out.push_back(std::move(s));
  }
  return out;
}

void restoreSettings(SettingsStore& store, const std::vector<StoredSetting>& settings) {
  for (const StoredSetting& s : settings) {
    if (s.type == 'i') store.setInt(s.key, static_cast<int>(s.integer));
    else if (s.type == 'f') store.setFloat(s.key, s.number);
    else store.setString(s.key, s.text);
  }
}

ReplayRecorder::ReplayRecorder(Host& host, RecordingInfo info) : host_(host) {
  Runtime& rt = host.runtime();
  replay_.buildVersion = std::move(info.buildVersion);
  contentDir_ = std::move(info.contentDir);
  replay_.label = std::move(info.label);
  replay_.seed = host.options().seed;
  replay_.startScene = info.startScene;
  if (SettingsStore* store = rt.service<SettingsStore>()) replay_.settings = snapshotSettings(*store);
  if (WallClock* clock = rt.service<WallClock>()) {
    // Read before the log is attached, so this reading does not land among the recorded ones.
    replay_.utcOffsetSeconds = static_cast<int32_t>(WallClock::localOffsetAt(clock->nowUniversal()).count());
    clock->setReadingLog(&readings_);
  }
  // Loads completed before now are the baseline; frameFinished() flags only a change from it.
  if (SceneManager* scenes = rt.service<SceneManager>()) asyncSeen_ = scenes->asyncLoadsCompleted();
  // The screen the game starts on is part of what it is given.
  events_.push_back({InputEvent::Kind::ScreenSize, 0, host.input().screenSize(), 0.0f, {}});
  host.input().setJournal(&events_);
  digest_ = std::make_unique<StateDigest>(host);
  host.setFrameObserver(this);
}

ReplayRecorder::~ReplayRecorder() { detach(); }

void ReplayRecorder::detach() {
  // finish() detaches and the destructor calls this again; the second call ends here.
  if (!attached_) return;
  attached_ = false;
  host_.setFrameObserver(nullptr);
  host_.input().setJournal(nullptr);
  if (WallClock* clock = host_.runtime().service<WallClock>()) clock->setReadingLog(nullptr);
  digest_.reset();
}

void ReplayRecorder::frameStarting(float realSeconds) {
  if (!started_) {
    // Everything so far happened while the start scene loaded.
    started_ = true;
    replay_.setup.events = std::move(events_);
    replay_.setup.wallReadings = toNanos(readings_);
    replay_.setup.digest = digest_->frameDigest();
    // A moved-from vector has unspecified contents, and the journal goes on writing to this same
    // one.
    events_.clear();
    readings_.clear();
    for (auto& stream : streams_) stream->begin(replay_);
  }
  frameTime_ = realSeconds;
}

void ReplayRecorder::frameFinished() {
  ReplayFrame f;
  f.frameTime = frameTime_;
  f.events = std::move(events_);
  events_.clear();
  f.wallReadings = toNanos(readings_);
  readings_.clear();
  if (SceneManager* scenes = host_.runtime().service<SceneManager>()) {
    // A flag, not a count: two loads completing in one frame still record as one true.
    f.asyncLoadCompleted = scenes->asyncLoadsCompleted() != asyncSeen_;
    asyncSeen_ = scenes->asyncLoadsCompleted();
  }
  f.digest = digest_->frameDigest();
  // framesRecorded_ does not yet count this frame, hence the + 1: with an interval of 10, the 10th
  // and 20th frames get checkpoints.
  if ((framesRecorded_ + 1) % checkpointEvery == 0) f.checkpoint = digest_->checkpoint();
  ++framesRecorded_;
  if (streams_.empty()) {
    replay_.frames.push_back(std::move(f));
    return;
  }
  // All streams but the last get a copy; the last takes the frame itself.
  for (size_t i = 0; i + 1 < streams_.size(); ++i) streams_[i]->append(f);
  streams_.back()->append(std::move(f));
}

void ReplayRecorder::streamTo(const std::string& path) {
  // Headers go out when the first frame starts, so a stream added later would get frames without
  // one.
  if (started_) throw ReplayError("The replay '" + path + "' must be streamed from the first frame.");
  if (replay_.contentHash.empty()) replay_.contentHash = hashContentFolder(contentDir_);
  streams_.push_back(std::make_unique<ReplayStream>(path));
}

Replay ReplayRecorder::finish() {
  if (replay_.contentHash.empty()) replay_.contentHash = hashContentFolder(contentDir_);
  if (attached_ && !replay_.frames.empty() && !replay_.frames.back().checkpoint)
    replay_.frames.back().checkpoint = digest_->checkpoint();
  if (!streams_.empty()) {
    std::optional<ReplayCheckpoint> last;
    if (attached_ && framesRecorded_ > 0) last = digest_->checkpoint();
    for (auto& stream : streams_) {
      // No frame ran, so the header is still unwritten.
      if (!started_) stream->begin(replay_);
      stream->finish(last);
    }
    streams_.clear();
  }
  // Comes after the checkpoints, because detaching destroys digest_.
  detach();
  return std::move(replay_);
}

}  // namespace sky

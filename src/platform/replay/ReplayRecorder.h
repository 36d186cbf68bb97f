// ReplayRecorder: watches a host and keeps everything needed to run the same frames again.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/StateDigest.h"
#include "platform/services/WallClock.h"

namespace sky {

/// What a recording is made of, besides what the host gives.
struct RecordingInfo {
  std::string buildVersion;
  std::string contentDir;  ///< hashed into the replay when it is finished
  std::string label;
  int startScene = 0;
};

/// Attach before the start scene loads; everything until the first frame is the replay's setup.
/// Costs a few hashes per transform write and per frame, and a checkpoint every `checkpointEvery` frames.
class ReplayRecorder : public FrameObserver {
 public:
  static constexpr int checkpointEvery = 120;

  ReplayRecorder(Host& host, RecordingInfo info);
  ~ReplayRecorder() override;
  ReplayRecorder(const ReplayRecorder&) = delete;
  ReplayRecorder& operator=(const ReplayRecorder&) = delete;

  void frameStarting(float realSeconds) override;
  void frameFinished() override;
  /// The recording so far (the last frame carries a checkpoint once finish() ran).
  const Replay& replay() const { return replay_; }
  /// Stops recording and gives the whole replay (without its frames when they were streamed).
  Replay finish();
  /// Writes the recording to `path` as it goes (call before the first frame): frames are then no
  /// longer kept in memory. ReplayError when the file cannot be made.
  void streamTo(const std::string& path);
  /// Frames recorded so far.
  int64_t framesRecorded() const { return framesRecorded_; }

 private:
  void detach();
  Host& host_;
  Replay replay_;
  std::string contentDir_;
  std::unique_ptr<StateDigest> digest_;
  std::vector<InputEvent> events_;
  std::vector<WallClock::Universal> readings_;
  std::vector<std::unique_ptr<ReplayStream>> streams_;
  int64_t framesRecorded_ = 0;
  uint64_t asyncSeen_ = 0;
  float frameTime_ = 0;
  bool started_ = false;
  bool attached_ = true;
};

/// The settings store's values now, for a replay's start.
std::vector<StoredSetting> snapshotSettings(const class SettingsStore& store);
/// Writes `settings` into the store (a replay's start).
void restoreSettings(class SettingsStore& store, const std::vector<StoredSetting>& settings);

}  // namespace sky

// ReplayPlayer: runs a recorded replay's frames on a host and compares each frame's digest.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Host.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/StateDigest.h"

namespace sky {

/// The first difference a verifying playback found.
struct ReplayDifference {
  int64_t frame = -1;            ///< 0 for the setup, then 1, 2, ... as the frames ran
  std::string lanes;             ///< which parts of the digest differ
  std::vector<std::string> objects;  ///< objects whose fingerprints differ at the next checkpoint
  std::string describe() const;
};

/// Give it a host made like the recording's (same seed and content, a data dir restored with
/// prepareDataDir), before the start scene loads. It feeds the recorded input, frame times,
/// wall-clock readings and load completions; the host's own input sources must stay idle.
class ReplayPlayer {
 public:
  ReplayPlayer(Host& host, const Replay& replay);
  ~ReplayPlayer();
  ReplayPlayer(const ReplayPlayer&) = delete;
  ReplayPlayer& operator=(const ReplayPlayer&) = delete;

  /// Writes the recording's starting settings into a store in `dataDir` (empty it first).
  static void prepareDataDir(const Replay& replay, const std::string& dataDir);

  /// Loads the start scene as recorded (ContentError when it does not load).
  void start();
  /// Runs the next recorded frame; false when none is left.
  bool playFrame();
  /// Frames run so far.
  int64_t framesPlayed() const { return next_; }
  int64_t frameCount() const { return static_cast<int64_t>(replay_.frames.size()); }
  /// This run's digest after the last frame played (0 before start).
  uint64_t lastDigest() const { return lastDigest_; }
  /// The first difference from the recording, once one was seen (and traced to a checkpoint if any).
  const ReplayDifference* difference() const { return difference_.frame >= 0 ? &difference_ : nullptr; }

 private:
  class Feed;
  void compare(const ReplayFrame& recorded, int64_t frameNumber);
  Host& host_;
  const Replay& replay_;
  std::unique_ptr<Feed> feed_;
  std::unique_ptr<StateDigest> digest_;
  int64_t next_ = 0;
  uint64_t lastDigest_ = 0;
  ReplayDifference difference_;
  bool traced_ = false;
};

}  // namespace sky

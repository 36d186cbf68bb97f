// A recorded run of a host: what went in (frame times, input, wall-clock readings, load completions)
// and a digest of what came out, frame by frame.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/input/Input.h"

namespace sky {

/// A replay file that cannot be played: damaged, truncated, or made by another build or content.
class ReplayError : public Error {
 public:
  using Error::Error;
};

/// One value of the settings store as it was when recording began.
struct StoredSetting {
  std::string key;
  char type = 'i';  ///< 'i' integer, 'f' float, 's' string
  int64_t integer = 0;
  float number = 0;
  std::string text;
  bool operator==(const StoredSetting&) const = default;
};

/// Per-object fingerprints every so many frames, so a difference can be traced to the objects.
struct ReplayCheckpoint {
  std::vector<uint16_t> objectHashes;  ///< one per live object, in creation order
  bool operator==(const ReplayCheckpoint&) const = default;
};

/// One frame as the host ran it.
struct ReplayFrame {
  float frameTime = 0;                ///< the real seconds the host was given
  std::vector<InputEvent> events;     ///< in order; those before FrameBegin came before the input poll
  std::vector<int64_t> wallReadings;  ///< every reading of the wall clock, nanoseconds since 1970 UTC
  bool asyncLoadCompleted = false;    ///< an asynchronous scene load completed at this frame's end
  uint64_t digest = 0;                ///< StateDigest::frameDigest after the frame
  std::optional<ReplayCheckpoint> checkpoint;
  bool operator==(const ReplayFrame&) const = default;
};

/// A whole recording.
struct Replay {
  static constexpr uint32_t formatVersion = 1;

  std::string buildVersion;  ///< the program's version that recorded it
  std::string contentHash;   ///< hashContentFolder of the content it ran on
  std::string label;         ///< what was recorded ("autoplay level play 3", "play session")
  uint64_t seed = 0;
  int startScene = 0;        ///< listed scene loaded before the first frame
  int32_t utcOffsetSeconds = 0;  ///< the local time offset in force when recording began
  std::vector<StoredSetting> settings;
  ReplayFrame setup;         ///< input and wall-clock readings while the start scene loaded
  std::vector<ReplayFrame> frames;

  /// Real seconds covered by the frames.
  double seconds() const;
  std::string encode() const;
  /// ReplayError naming `label` when the bytes are not a whole, undamaged replay of this format.
  static Replay decode(std::string_view bytes, const std::string& label);
  /// Writes through a temporary file and a rename, so a failed write leaves no half file.
  void write(const std::string& path) const;
  static Replay read(const std::string& path);
};

/// A hash of every file under `dir` (names and bytes, in name order), as hex.
std::string hashContentFolder(const std::string& dir);

/// ReplayError, naming both sides, unless `replay` was made by `buildVersion` on content hashing to `contentHash`.
void checkReplayMatches(const Replay& replay, const std::string& buildVersion, const std::string& contentHash);

}  // namespace sky

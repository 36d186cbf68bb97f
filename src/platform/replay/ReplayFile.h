// A recorded run of a host: what went in (frame times, input, wall-clock readings, load completions)
// and a digest of what came out, frame by frame.
#pragma once
#include <cstdint>
#include <memory>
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
  static constexpr uint32_t formatVersion = 2;
  /// A replay file larger than this is refused before it is read.
  static constexpr uint64_t maxFileBytes = uint64_t(64) << 20;

  /// How the recording ended: a session that crashed or was killed leaves the frames it had written.
  enum class Ending { Finished, Crashed, Cut };
  Ending ending = Ending::Finished;
  std::string endNote;  ///< why it ended early, for the player of it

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
  /// ReplayError naming `label` when the bytes are not a whole, undamaged replay of this format; with
  /// `mayEndEarly`, a recording that stops after its header (a crash, a kill, a torn last block) is
  /// read up to its last whole block and `ending` says so.
  static Replay decode(std::string_view bytes, const std::string& label, bool mayEndEarly = false);
  /// Writes through a temporary file and a rename, so a failed write leaves no half file.
  void write(const std::string& path) const;
  /// Reads and decodes `path`; a file over maxFileBytes is refused before it is read.
  static Replay read(const std::string& path, bool mayEndEarly = false);
};

/// The file's pieces in the order they are written: the start (header and setup), blocks of frames,
/// the end. Delta-coded values run on from block to block.
class ReplayEncoder {
 public:
  std::string start(const Replay& head);
  std::string frames(const ReplayFrame* frames, size_t count);
  std::string end();
  /// The block a crash handler writes after the last whole block.
  static const std::string& crashMark();

 private:
  float lastTime_ = -1;
  int64_t lastReading_ = 0;
  uint64_t frameCount_ = 0;
};

/// A replay written as it is recorded: frames go out in blocks, each written whole, so the file is a
/// valid replay up to its last block whatever stops the program. A crash handler
/// (markCrashesInReplayStreams) marks the end of every open stream. The blocks are synced to the disk
/// by a thread of the stream's own: the frame that sends a block does not wait for the disk.
class ReplayStream {
 public:
  /// Frames held before a block is written (half a second at 60 frames a second).
  static constexpr size_t framesPerBlock = 30;

  /// Creates `path`.part (refusing a symbolic link there), renamed to `path` once its header is
  /// written; ReplayError when it cannot.
  explicit ReplayStream(const std::string& path);
  /// Closes without an end block: the file reads as a recording cut short.
  ~ReplayStream();
  ReplayStream(const ReplayStream&) = delete;
  ReplayStream& operator=(const ReplayStream&) = delete;

  /// Writes the header and setup of `head`.
  void begin(const Replay& head);
  /// Adds a frame; a block goes out once framesPerBlock are held. The newest frame is kept back, so
  /// finish() can still give it the closing checkpoint.
  void append(ReplayFrame frame);
  /// Writes the held frames (the last with `lastCheckpoint`) and the end block, syncs and closes the file.
  void finish(std::optional<ReplayCheckpoint> lastCheckpoint);
  const std::string& path() const { return path_; }
  /// False once a write failed (the disk is full): the recording stops, the game goes on.
  bool healthy() const { return fd_ >= 0; }

 private:
  class Syncer;
  /// Writes `bytes` whole; `now` syncs them before it returns, otherwise the syncer is asked to.
  void put(const std::string& bytes, bool now = false);
  void writeHeld(size_t count);
  void stopSyncing();
  std::unique_ptr<Syncer> syncer_;
  std::string path_;
  int fd_ = -1;
  int slot_ = -1;
  bool named_ = false;
  ReplayEncoder encoder_;
  std::vector<ReplayFrame> held_;
};

/// Installs handlers for the crash signals that mark the end of every open ReplayStream with a crash
/// block (async-signal-safe: a truncate to the last whole block and one write), then let the signal
/// take its course.
void markCrashesInReplayStreams();

/// A hash of every file under `dir` (names and bytes, in name order), as hex.
std::string hashContentFolder(const std::string& dir);

/// ReplayError, naming both sides, unless `replay` was made by `buildVersion` on content hashing to `contentHash`.
void checkReplayMatches(const Replay& replay, const std::string& buildVersion, const std::string& contentHash);

}  // namespace sky

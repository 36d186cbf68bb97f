// The replay file: what is written is read back whole, and anything else is refused, never half-read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/replay/ReplayFile.h"
#include "support/TempDir.h"

namespace sky {
namespace {

// Builds the same replay on every call, so one copy can be written and another compared. It uses
// all three setting types, several kinds of event, irregular frame times, wall readings, one
// finished load and two checkpoints, so a field lost in the file shows up as a difference.
Replay sample() {
  Replay r;
  r.buildVersion = "1.2.3";
  r.contentHash = "00112233aabbccdd";
  r.label = "sample";
  r.seed = 0xDEADBEEFCAFEull;
  r.startScene = 2;
  r.utcOffsetSeconds = -5 * 3600;
  r.settings = {{"COINS", 'i', 1234, 0, {}}, {"SPEED", 'f', 0, 2.5f, {}}, {"TIME", 's', 0, 0, "12/25/2026 01:02:03"}};
  r.setup.events = {{InputEvent::Kind::ScreenSize, 0, {540, 960}, 0, {}}};
  r.setup.wallReadings = {1'800'000'000'000'000'000};
  for (int i = 0; i < 300; ++i) {
    ReplayFrame f;
    f.frameTime = i % 7 == 0 ? 0.1f : 1.0f / 60.0f;
    if (i % 5 == 0) {
      f.events = {{InputEvent::Kind::FrameBegin},
                  {InputEvent::Kind::TouchMove, 3, {10.5f * i, 800.25f}, 0, {}},
                  {InputEvent::Kind::Axis, 0, {}, -0.5f, "Horizontal"},
                  {InputEvent::Kind::Focus, 1}};
    }
    // Only frames 0, 60, 120, 180 and 240 carry a reading, about a second apart in nanoseconds, so
    // most frames have an empty list.
    if (i % 60 == 0) f.wallReadings = {1'800'000'000'000'000'000 + i * 16'666'667LL};
    f.asyncLoadCompleted = i == 42;
    // The product wraps for the last frames, which is well defined for unsigned values. The factor
    // is odd, so no two frames get the same digest.
    f.digest = 0x0123456789ABCDEFull * static_cast<uint64_t>(i + 1);
    if (i % 120 == 119) f.checkpoint = ReplayCheckpoint{{1, 2, 65535, static_cast<uint16_t>(i)}};
    r.frames.push_back(f);
  }
  return r;
}

// Compares field by field so that a failure names the part that differs. The ending is not
// compared; a caller that cares about it checks it separately.
void expectSame(const Replay& a, const Replay& b) {
  EXPECT_EQ(a.buildVersion, b.buildVersion);
  EXPECT_EQ(a.contentHash, b.contentHash);
  EXPECT_EQ(a.label, b.label);
  EXPECT_EQ(a.seed, b.seed);
  EXPECT_EQ(a.startScene, b.startScene);
  EXPECT_EQ(a.utcOffsetSeconds, b.utcOffsetSeconds);
  EXPECT_EQ(a.settings, b.settings);
  EXPECT_EQ(a.setup, b.setup);
  EXPECT_EQ(a.frames, b.frames);
}

TEST(ReplayFile, WhatIsWrittenIsReadBackWhole) {
  const Replay r = sample();
  TempDir dir;
  const std::string path = (dir.path / "a.skyreplay").string();
  r.write(path);
  expectSame(Replay::read(path), r);
  // A file is written under this temporary name first, and none may remain once write() has
  // returned.
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  // Unchanged frame times, and frames without input, cost a couple of bytes and the digest.
  EXPECT_LT(r.encode().size(), 300u * 12 + 2000);
}

TEST(ReplayFile, TruncatedDamagedAndForeignFilesAreRefusedWithTheReason) {
  const std::string good = sample().encode();
  struct Case {
    const char* what;
    std::string bytes;
    const char* says;
  };
  std::string flipped = good;
  // Flipping one bit leaves the length unchanged, and the middle of the file lies among the
  // frames, so the checksum has to notice it.
  flipped[flipped.size() / 2] ^= 0x20;
  std::string version = good;
  // The version must be judged before the rest is interpreted: the error has to name version 9,
  // not report a damaged file.
  version[16] = 9;  // the format version follows the 16-byte magic
  std::vector<Case> cases = {
      {"empty", "", "is not a replay file"},
      {"another file", "PNG\r\n\x1a\n and more bytes than a header", "is not a replay file"},
      {"header cut", good.substr(0, 20), "truncated"},
      {"cut in the middle", good.substr(0, good.size() / 2), "truncated"},
      {"last byte missing", good.substr(0, good.size() - 1), "truncated"},
      {"a byte flipped", flipped, "checksum"},
      {"bytes appended", good + "x", "after its end"},
      {"another format version", version, "format version 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      Replay::decode(c.bytes, "f.skyreplay");
      ADD_FAILURE() << "accepted";
    } catch (const ReplayError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      // The name passed to decode must appear in the message, even though no file of that name is
      // opened.
      EXPECT_NE(std::string(e.what()).find("f.skyreplay"), std::string::npos) << e.what();
    }
  }
}

TEST(ReplayFile, AReplayOfAnotherBuildOrContentIsRefusedNamingBoth) {
  const Replay r = sample();
  EXPECT_NO_THROW(checkReplayMatches(r, "1.2.3", "00112233aabbccdd"));
  try {
    checkReplayMatches(r, "1.2.4", "00112233aabbccdd");
    ADD_FAILURE();
  } catch (const ReplayError& e) {
    EXPECT_NE(std::string(e.what()).find("1.2.3"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("1.2.4"), std::string::npos);
  }
  try {
    checkReplayMatches(r, "1.2.3", "ffffffffffffffff");
    ADD_FAILURE();
  } catch (const ReplayError& e) {
    EXPECT_NE(std::string(e.what()).find("00112233aabbccdd"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("ffffffffffffffff"), std::string::npos);
  }
}

TEST(ReplayFile, TheContentHashChangesWithAnyFileAndOnlyThen) {
  TempDir dir;
  std::filesystem::create_directories(dir.path / "scenes");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the folder is hashed.
  std::ofstream(dir.path / "scenes" / "a.json") << "{\"objects\": []}";
  std::ofstream(dir.path / "b.json") << "{}";
  const std::string first = hashContentFolder(dir.str());
  EXPECT_EQ(hashContentFolder(dir.str()), first);
  std::ofstream(dir.path / "b.json") << "{ }";
  const std::string edited = hashContentFolder(dir.str());
  EXPECT_NE(edited, first);
  // The bytes stay the same and only the name changes, so the hash has to cover file names as well
  // as contents.
  std::filesystem::rename(dir.path / "b.json", dir.path / "c.json");
  EXPECT_NE(hashContentFolder(dir.str()), edited);
}

}  // namespace
}  // namespace sky

namespace sky {
namespace {

// The common reflected CRC-32, worked out bit by bit without a table. It lets a test build blocks
// by hand that pass the reader's checksum. Empty input gives 0, as the two inversions cancel out.
uint32_t crc32Of(std::string_view bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// Frames a payload as the reader expects it: one kind byte, the length in eight bytes with the
// lowest first, the payload, then its CRC in four bytes, also lowest first. The CRC covers the
// payload only, not the kind or the length. The frame adds 13 bytes.
std::string block(char kind, const std::string& payload) {
  std::string b(1, kind);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>(uint64_t(payload.size()) >> (8 * i)));
  b += payload;
  const uint32_t c = crc32Of(payload);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(c >> (8 * i)));
  return b;
}

// Writes seven bits at a time, lowest first, with the top bit set on every byte but the last. 300
// becomes AC 02 and 20,000,000 becomes 80 DA C4 09; zero still takes one byte.
void varint(std::string& out, uint64_t v) {
  for (; v >= 0x80; v >>= 7) out.push_back(static_cast<char>((v & 0x7F) | 0x80));
  out.push_back(static_cast<char>(v));
}

TEST(ReplayFile, ACountIsBoundedByWhatItsItemsTakeInMemoryNotOnlyByTheBytesLeft) {
  // One frame of 20 million two-byte events: 40 MB of file that would be a gigabyte of events.
  Replay head = sample();
  // The frames are removed because the single frame is built by hand below, behind a regular
  // header.
  head.frames.clear();
  ReplayEncoder e;
  std::string file = e.start(head);
  std::string payload;
  // The number of frames in this block.
  varint(payload, 1);
  payload.push_back(2);  // a frame with events
  varint(payload, 20'000'000);
  payload.append(40'000'000, '\0');  // FrameBegin, code 0
  payload.append(8, '\0');           // the digest
  // The checksum is right and all the bytes promised are present, so a check of the count against
  // the bytes left would pass; the refusal has to come from the memory the events would need.
  file += block('F', payload);
  try {
    Replay::decode(file, "big.skyreplay");
    ADD_FAILURE() << "a replay of 20 million events was read";
  } catch (const ReplayError& err) {
    EXPECT_NE(std::string(err.what()).find("MB in memory"), std::string::npos) << err.what();
    EXPECT_NE(std::string(err.what()).find("'big.skyreplay'"), std::string::npos) << err.what();
  }
}

TEST(ReplayFile, WallClockReadingsAtTheEndsOfTheirRangeRoundTrip) {
  Replay r = sample();
  r.setup.wallReadings = {INT64_MAX};
  // The distance from INT64_MIN to INT64_MAX does not fit a signed 64-bit value, so code that
  // works with differences between readings must take them in unsigned arithmetic.
  r.frames[0].wallReadings = {INT64_MIN, INT64_MAX, 0, INT64_MIN};
  const Replay back = Replay::decode(r.encode(), "ends.skyreplay");
  EXPECT_EQ(back.setup.wallReadings, r.setup.wallReadings);
  EXPECT_EQ(back.frames[0].wallReadings, r.frames[0].wallReadings);
}

TEST(ReplayFile, ALocalTimeOffsetPastADayIsRefused) {
  // 86401 is the first value past a day. INT32_MIN has no positive counterpart in 32 bits, so the
  // range has to be checked at both ends and not through a negated value.
  for (int32_t offset : {INT32_MIN, INT32_MAX, 86401}) {
    Replay r = sample();
    r.utcOffsetSeconds = offset;
    EXPECT_THROW(Replay::decode(r.encode(), "zone.skyreplay"), ReplayError) << offset;
  }
  Replay r = sample();
  // Exactly one day is still allowed, so the limit is inclusive.
  r.utcOffsetSeconds = -86400;
  EXPECT_EQ(Replay::decode(r.encode(), "zone.skyreplay").utcOffsetSeconds, -86400);
}

TEST(ReplayFile, AStreamCutAtAnyByteReadsUpToItsLastWholeBlock) {
  const Replay r = sample();
  TempDir dir;
  const std::string path = (dir.path / "s.skyreplay").string();
  {
    ReplayStream s(path);
    EXPECT_FALSE(std::filesystem::exists(path)) << "no name before the header is whole";
    s.begin(r);
    for (const ReplayFrame& f : r.frames) s.append(f);
    s.finish(std::nullopt);
  }
  const Replay whole = Replay::read(path);
  expectSame(whole, r);
  EXPECT_EQ(whole.ending, Replay::Ending::Finished);
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t lastFrames = 0;
  int ends = 0;
  bool headerWhole = false;
  // Tries each length up to one byte short of the whole file. A strict read must refuse them all,
  // while a tolerant one returns the frames of the blocks that are complete.
  for (size_t cut = 20; cut < bytes.size(); ++cut) {
    const std::string_view part(bytes.data(), cut);
    EXPECT_THROW(Replay::decode(part, "cut.skyreplay"), ReplayError) << "a strict read refuses a cut at " << cut;
    try {
      const Replay early = Replay::decode(part, "cut.skyreplay", true);
      EXPECT_EQ(early.ending, Replay::Ending::Cut);
      // This must hold before the comparison below, which walks through r.frames for as many
      // frames as were read and would otherwise run past its end.
      ASSERT_LE(early.frames.size(), r.frames.size());
      EXPECT_TRUE(std::equal(early.frames.begin(), early.frames.end(), r.frames.begin())) << "cut at " << cut;
      EXPECT_GE(early.frames.size(), lastFrames) << "a longer file never holds fewer frames";
      lastFrames = early.frames.size();
      // From the first prefix that can be read, the header is complete, so no longer prefix may be
      // refused by the tolerant read.
      headerWhole = true;
      // A crash mark right after a whole block says the session crashed.
      const std::string marked = std::string(part) + ReplayEncoder::crashMark();
      // The mark is recognised only where the cut falls between blocks. Elsewhere it becomes part
      // of an unfinished block, so another ending or an error is accepted there, and the test asks
      // only that some cuts are read as crashed.
      try {
        if (Replay::decode(marked, "crash.skyreplay", true).ending == Replay::Ending::Crashed) ++ends;
      } catch (const ReplayError&) {
      }
    } catch (const ReplayError& e) {
      EXPECT_FALSE(headerWhole) << "only a cut inside the header is refused: " << e.what();
    }
  }
  EXPECT_EQ(lastFrames, r.frames.size()) << "a cut of only the end block holds every frame";
  EXPECT_GT(ends, 0);
}

/// Files of this process may grow to `bytes` at most while it lives: a write past it fails as on a
/// full disk.
struct FileSizeLimit {
  rlimit before{};
  void (*signalBefore)(int);
  explicit FileSizeLimit(rlim_t bytes) {
    // By default this signal ends the process when a write passes the limit. Ignoring it first
    // makes the write fail with an error instead.
    signalBefore = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit now = before;
    // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it again
    // without special rights.
    now.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &now), 0);
  }
  // The limit is lifted before the signal handling is restored, so no write can meet the default
  // action while the limit still holds.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, signalBefore);
  }
};

TEST(ReplayFile, AStreamThatCannotWriteMoreStopsAndKeepsItsWholeBlocks) {
  const Replay r = sample();
  // A second encoder gives the sizes of the header and the first block in advance, so the limit
  // can be placed exactly. This needs the sample to hold more than one block of frames.
  ReplayEncoder e;
  const size_t header = e.start(r).size();
  const size_t first = e.frames(r.frames.data(), ReplayStream::framesPerBlock).size();
  TempDir dir;
  const std::string path = (dir.path / "full.skyreplay").string();
  {
    ReplayStream s(path);
    // Declared after the stream, so it is destroyed first and the stream closes with the old limit
    // back in force.
    FileSizeLimit limit(header + first + first / 2);  // the second block is cut
    s.begin(r);
    for (const ReplayFrame& f : r.frames) s.append(f);
    EXPECT_FALSE(s.healthy()) << "a failed write stops the stream";
    s.finish(std::nullopt);
  }
  const Replay back = Replay::read(path, true);
  EXPECT_EQ(back.ending, Replay::Ending::Cut);
  // The first block survives complete and nothing of the cut second one is returned. The fixed
  // size also keeps the comparison below within r.frames.
  ASSERT_EQ(back.frames.size(), ReplayStream::framesPerBlock);
  EXPECT_TRUE(std::equal(back.frames.begin(), back.frames.end(), r.frames.begin()));
}

TEST(ReplayFile, AFileLargerThanAReplayMayBeIsRefusedBeforeItIsRead) {
  TempDir dir;
  const std::string path = (dir.path / "huge.skyreplay").string();
  { std::ofstream(path) << "x"; }
  // One byte over the limit is the smallest size that must be refused, and the length alone has to
  // be enough to decide it.
  std::filesystem::resize_file(path, Replay::maxFileBytes + 1);  // sparse: no disk is used
  try {
    Replay::read(path);
    ADD_FAILURE() << "read";
  } catch (const ReplayError& e) {
    EXPECT_NE(std::string(e.what()).find("more than the 64 MB"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace sky

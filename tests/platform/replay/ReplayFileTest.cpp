// The replay file: what is written is read back whole, and anything else is refused, never half-read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/replay/ReplayFile.h"
#include "support/TempDir.h"

namespace sky {
namespace {

// Gives the fields distinct values that are mostly not defaults, so one dropped or swapped on the
// way through the file shows up in expectSame. Nothing here is random: two calls build equal
// replays, and the tests rely on that when each calls it afresh.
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
    // Frames 0, 7, 14 and so on last 0.1, the others 1/60, so runs of an unchanged frame time are
    // broken by changes and both cases get encoded.
    f.frameTime = i % 7 == 0 ? 0.1f : 1.0f / 60.0f;
    if (i % 5 == 0) {
      f.events = {{InputEvent::Kind::FrameBegin},
                  {InputEvent::Kind::TouchMove, 3, {10.5f * i, 800.25f}, 0, {}},
                  {InputEvent::Kind::Axis, 0, {}, -0.5f, "Horizontal"},
                  {InputEvent::Kind::Focus, 1}};
    }
    // Readings fall on frames 0, 60, 120, 180 and 240. Frame 60 adds 60 * 16,666,667 =
    // 1,000,000,020 to the base.
    if (i % 60 == 0) f.wallReadings = {1'800'000'000'000'000'000 + i * 16'666'667LL};
    f.asyncLoadCompleted = i == 42;
    // The unsigned product wraps from i = 225 on, which is well defined, so the digests also cover
    // values that use the top bits.
    f.digest = 0x0123456789ABCDEFull * static_cast<uint64_t>(i + 1);
    // Only frames 119 and 239 get a checkpoint; the rest leave it empty. 65535 is the largest
    // 16-bit value.
    if (i % 120 == 119) f.checkpoint = ReplayCheckpoint{{1, 2, 65535, static_cast<uint16_t>(i)}};
    r.frames.push_back(f);
  }
  return r;
}

// Compares member by member so that a failure names the part that differs. A field added to Replay
// goes unchecked until it gets a line here.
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
  // No sibling with the .part suffix may remain once write has returned.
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
  // Flipping one bit keeps the length, so the refusal has to come from the checksum and not from
  // the truncation check.
  flipped[flipped.size() / 2] ^= 0x20;
  std::string version = good;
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
      // No file of this name exists: the bytes come from memory, and the name is passed so that
      // the message can carry it.
      Replay::decode(c.bytes, "f.skyreplay");
      // Reached only if decode did not throw. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "accepted";
    } catch (const ReplayError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("f.skyreplay"), std::string::npos) << e.what();
    }
  }
}

TEST(ReplayFile, AReplayOfAnotherBuildOrContentIsRefusedNamingBoth) {
  const Replay r = sample();
  // The matching pair passes first, so each refusal below is due to the one argument that was
  // changed.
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
  // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
  // before the folder is hashed.
  std::ofstream(dir.path / "scenes" / "a.json") << "{\"objects\": []}";
  std::ofstream(dir.path / "b.json") << "{}";
  const std::string first = hashContentFolder(dir.str());
  EXPECT_EQ(hashContentFolder(dir.str()), first);
  std::ofstream(dir.path / "b.json") << "{ }";
  const std::string edited = hashContentFolder(dir.str());
  EXPECT_NE(edited, first);
  // The rename keeps the bytes and changes only the path, so the hash has to cover file names as
  // well as contents.
  std::filesystem::rename(dir.path / "b.json", dir.path / "c.json");
  EXPECT_NE(hashContentFolder(dir.str()), edited);
}

}  // namespace
}  // namespace sky

// Every input the fuzzers ever found a fault with, kept under tests/data/fuzz/<target>/, runs through
// its target in the normal build: a fault that comes back fails here, not only in a fuzz run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "FuzzTargets.h"
#include "platform/core/Errors.h"
#include "platform/render/FontFile.h"
#include "platform/render/Texture.h"
#include "platform/replay/ReplayFile.h"

namespace fs = std::filesystem;

namespace {

const fs::path kept = fs::path(SKYTOSS_TEST_DATA) / "fuzz";

TEST(FuzzRegressions, EveryKeptInputIsHandledByItsTarget) {
  int inputs = 0;
  for (const auto& dir : fs::directory_iterator(kept)) {
    if (!dir.is_directory()) continue;
    const skytoss::fuzz::Target* target = skytoss::fuzz::findTarget(dir.path().filename().string());
    ASSERT_NE(target, nullptr) << "no fuzz target for " << dir.path();
    for (const auto& file : fs::directory_iterator(dir.path())) {
      SCOPED_TRACE(file.path().string());
      std::ifstream in(file.path(), std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      target->run(bytes.data(), bytes.size());  // a fault aborts or is reported by the sanitizers
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0) << "no kept inputs under " << kept;
}

std::vector<uint8_t> readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files that once crashed the game or took gigabytes, read as the game reads them: each refused
// with the file's name and what is wrong with it.
TEST(FuzzRegressions, TheKeptCrashInputsAreRefusedWithTheFileAndAReason) {
  struct Case {
    const char* file;
    void (*read)(const std::string& path);
    const char* says;
  };
  const Case cases[] = {
      {"image/data-chunk-of-2-gb.png",
       [](const std::string& path) {
         const std::vector<uint8_t> b = readAll(path);
         sky::Texture::decode(b.data(), b.size(), path);
       },
       "the image data is damaged or cut short"},
      {"font/table-directory-past-the-end.ttf", [](const std::string& path) { sky::readFontFile(path); },
       "table directory of 5 tables passes its end"},
      {"replay/utc-offset-int32-min.skyreplay", [](const std::string& path) { sky::Replay::read(path); },
       "local time offset is out of range"},
  };
  for (const Case& c : cases) {
    const std::string path = (kept / c.file).string();
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    try {
      c.read(path);
      ADD_FAILURE() << c.file << " was read";
    } catch (const sky::Error& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.file << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.file << ": " << e.what();
    }
  }
}

// Clock deltas past the range of a signed number are read modulo 2^64, as they were written: the file
// reads whole and its readings read back the same once written again.
TEST(FuzzRegressions, TheKeptClockOverflowReplayReadsWhole) {
  const sky::Replay r = sky::Replay::read((kept / "replay/wall-clock-delta-past-int64.skyreplay").string());
  ASSERT_FALSE(r.frames.empty());
  const sky::Replay again = sky::Replay::decode(r.encode(), "again");
  EXPECT_EQ(again.setup.wallReadings, r.setup.wallReadings);
  ASSERT_EQ(again.frames.size(), r.frames.size());
  for (size_t i = 0; i < r.frames.size(); ++i) EXPECT_EQ(again.frames[i].wallReadings, r.frames[i].wallReadings) << i;
}

}  // namespace

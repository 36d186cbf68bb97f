// Font files from folders anyone can write to: checked table by table before the rasteriser reads
// them, each fault refused with the file's name and a reason, and a bad file found by name costs the
// text its font, never the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/render/FontFile.h"
#include "platform/ui/Font.h"
#include "support/TempDir.h"

using namespace sky;
namespace fs = std::filesystem;

namespace {

// The sound font that the fault cases start from. The byte offsets used below fit its layout.
const fs::path kTiny = fs::path(SKYTOSS_TEST_DATA) / "fuzz/font/two-glyphs-and-a-composite.ttf";
const fs::path kTwelveBytes = fs::path(SKYTOSS_TEST_DATA) / "fuzz/font/table-directory-past-the-end.ttf";

std::vector<uint8_t> readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Where the table `tag` of a font starts, from its directory.
size_t tableAt(const std::vector<uint8_t>& f, const char* tag) {
  // Font numbers are big-endian. The table count is at byte 4, and 16-byte records follow from
  // byte 12, each with its tag first and its table's offset 8 bytes in: the third record is at 44
  // and its offset at 52.
  const size_t tables = size_t(f[4]) << 8 | f[5];
  for (size_t i = 0; i < tables; ++i) {
    const size_t at = 12 + i * 16;
    if (std::equal(tag, tag + 4, f.begin() + long(at)))
      return size_t(f[at + 8]) << 24 | size_t(f[at + 9]) << 16 | size_t(f[at + 10]) << 8 | f[at + 11];
  }
  // This marks the test failed but does not stop it, so a value must still be returned.
  ADD_FAILURE() << "no table " << tag;
  return 0;
}

// Overwrites two bytes in place, high byte first: 0x7000 becomes 70 00. The size stays the same,
// and both bytes must already exist.
void put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = uint8_t(v >> 8);
  f[at + 1] = uint8_t(v);
}

TEST(FontFile, TheShippedFamilyAndASmallFontPass) {
  const std::vector<uint8_t> tiny = readAll(kTiny);
  EXPECT_NO_THROW(checkFontFile(tiny.data(), tiny.size(), "tiny.ttf"));
  // Reads the system's copy, so DejaVu Sans must be installed at this path.
  EXPECT_NO_THROW(readFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
}

TEST(FontFile, EachFaultIsRefusedWithTheFileAndAReason) {
  const std::vector<uint8_t> tiny = readAll(kTiny);
  // `change` spoils a copy of the small font, and `says` is a piece of the message the refusal
  // must contain.
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* says;
  };
  // Most cases patch one field, so the reason can be pinned to it. In the cmap case, 12 skips the
  // header and one encoding record, 14 the format 4 header, and the rest two end codes, padding
  // and two start codes, which leads to the first segment's delta. In hhea, 34 is the metrics
  // count and 6 the descent; in a glyph, 2 is the left edge and 8 the top.
  const Case cases[] = {
      {"the 12-byte file", [](std::vector<uint8_t>& f) { f = readAll(kTwelveBytes); }, "table directory of 5 tables"},
      {"an empty file", [](std::vector<uint8_t>& f) { f.clear(); }, "too short"},
      {"cut in the middle", [](std::vector<uint8_t>& f) { f.resize(f.size() / 2); }, "passes the end of the file"},
      {"a collection", [](std::vector<uint8_t>& f) { std::copy_n("ttcf", 4, f.begin()); }, "font collection"},
      {"glyph 1 ends past its table",
       [](std::vector<uint8_t>& f) { put16(f, tableAt(f, "loca") + 4, 0x7000); }, "outside table 'glyf'"},
      {"the composite made of itself",
       [](std::vector<uint8_t>& f) {
         // This loca table holds half offsets in two bytes, so entry 2, at +4, is doubled to find
         // glyph 2. After the glyph's 10-byte header and 2 bytes of flags comes the component's
         // glyph number, at +12. Setting it to 2 makes the glyph include itself, which a reader
         // that follows components would never finish.
         const size_t loca = tableAt(f, "loca"), glyf = tableAt(f, "glyf");
         const size_t g2 = glyf + 2 * (size_t(f[loca + 4]) << 8 | f[loca + 5]);
         put16(f, g2 + 12, 2);
       },
       "made of itself"},
      {"a character mapped past the glyphs",
       [](std::vector<uint8_t>& f) { put16(f, tableAt(f, "cmap") + 12 + 14 + 2 * 2 + 2 + 2 * 2, 0x1000); },
       "maps to glyph"},
      {"a character map of format 2", [](std::vector<uint8_t>& f) { put16(f, tableAt(f, "cmap") + 12, 2); },
       "format 2"},
      {"no horizontal metrics counted", [](std::vector<uint8_t>& f) { put16(f, tableAt(f, "hhea") + 34, 0); },
       "metrics for 3 glyphs"},
      {"a glyph box whose left is right of its right",
       [](std::vector<uint8_t>& f) { put16(f, tableAt(f, "glyf") + 2, 600); }, "reversed box"},
      {"a table over the directory",
       [](std::vector<uint8_t>& f) {
         // Bytes 20 to 23 become zero, which places the table at the very start of the file.
         for (size_t i = 0; i < 4; ++i) f[12 + 8 + i] = 0;  // the first table's offset
       },
       "overlaps the table directory"},
      {"a point above its glyph's box",
       [](std::vector<uint8_t>& f) { put16(f, tableAt(f, "glyf") + 8, 600); },  // the square reaches 700
       "points outside its box"},
      {"a line of no height", [](std::vector<uint8_t>& f) { put16(f, tableAt(f, "hhea") + 6, 800); }, "no height"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that faults do not add up and hide one another.
    std::vector<uint8_t> f = tiny;
    c.change(f);
    try {
      checkFontFile(f.data(), f.size(), "fonts/Tiny.ttf");
      // Reached only when the check did not throw.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("fonts/Tiny.ttf"), std::string::npos) << e.what();
    }
  }
}

/// HOME pointed at a folder of our own for the life of the test (the font search reads it).
struct HomeFolder {
  TempDir dir;
  // Read before the constructor's body replaces HOME. The destructor puts it back before `dir` is
  // destroyed.
  std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
  HomeFolder() {
    fs::create_directories(dir.path / ".fonts");
    ::setenv("HOME", dir.str().c_str(), 1);
  }
  ~HomeFolder() { ::setenv("HOME", saved.c_str(), 1); }
};

TEST(FontFile, ABadFontFoundByNameIsRefusedAndAGoodOneRasterised) {
  HomeFolder home;
  // The file's name is what the lookup goes by, so both copies must be in place before an atlas is
  // asked for.
  fs::copy_file(kTwelveBytes, home.dir.path / ".fonts/SkytossTestBroken.ttf");
  fs::copy_file(kTiny, home.dir.path / ".fonts/SkytossTestTiny.ttf");
  Log::clear();
  // A bad font gives null and a log entry here, not an exception as readFontFile and checkFontFile
  // do.
  EXPECT_EQ(FontLibrary::shared().atlas("SkytossTestBroken", 20), nullptr);
  EXPECT_TRUE(Log::contains("SkytossTestBroken.ttf' cannot be read: ")) << "the refusal names the file";
  const GlyphAtlas* tiny = FontLibrary::shared().atlas("SkytossTestTiny", 20);
  ASSERT_NE(tiny, nullptr);
  EXPECT_GT(tiny->glyph('A').advance, 0);
  EXPECT_GT(tiny->glyph('A').max.x, tiny->glyph('A').min.x) << "the square of glyph 1 was drawn";
}

TEST(FontFile, AtlasesOfSizesNoLongerAskedForAreLetGoAndTheInUseOnesKept) {
  HomeFolder home;
  fs::copy_file(kTiny, home.dir.path / ".fonts/SkytossTestTiny.ttf");
  FontLibrary& lib = FontLibrary::shared();
  const GlyphAtlas* kept = lib.atlas("SkytossTestTiny", 40);
  ASSERT_NE(kept, nullptr);
  auto keptPixels = kept->alphaOwner();
  // Weak pointers watch the pixels without keeping them alive, so they expire when the library
  // drops an atlas.
  std::vector<std::weak_ptr<const std::vector<uint8_t>>> passing;
  // Three more than the library keeps unused, so at least three must go.
  const int passingCount = static_cast<int>(FontLibrary::KeptUnused) + 3;
  for (int size = 60; size < 60 + passingCount; ++size) {
    const GlyphAtlas* a = lib.atlas("SkytossTestTiny", size);
    ASSERT_NE(a, nullptr);
    passing.push_back(a->alphaOwner());
  }
  lib.nextFrame();
  // Going over the limit does not matter yet: these were all asked for in the frame that just
  // ended.
  for (auto& p : passing) EXPECT_FALSE(p.expired()) << "an atlas of the frame just drawn was let go";
  // Only size 40 is asked for now, so the other sizes become unused while it stays the same atlas.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(lib.atlas("SkytossTestTiny", 40), kept);
    lib.nextFrame();
  }
  EXPECT_FALSE(keptPixels.expired()) << "the atlas asked for every frame was let go";
  int gone = 0;
  for (auto& p : passing) gone += p.expired() ? 1 : 0;
  // Older atlases of other texts go first; at most KeptUnused unused ones stay.
  EXPECT_GE(gone, passingCount - static_cast<int>(FontLibrary::KeptUnused));
  // Size 60 was asked for first, so it is the first to go.
  EXPECT_TRUE(passing.front().expired()) << "the longest unused atlas stayed";
  const GlyphAtlas* again = lib.atlas("SkytossTestTiny", 60);
  ASSERT_NE(again, nullptr);
  EXPECT_GT(again->glyph('A').advance, 0) << "a size asked for again is baked again";
}

TEST(FontFile, ABakeBudgetDefersNewSizesToLaterFramesAndServesBakedOnes) {
  HomeFolder home;
  fs::copy_file(kTiny, home.dir.path / ".fonts/SkytossTestTiny.ttf");
  FontLibrary& lib = FontLibrary::shared();
  // The library is shared by the tests, so the limit is lifted on the way out even when an ASSERT
  // returns early.
  struct Unlimited {
    ~Unlimited() { FontLibrary::shared().setBakesPerFrame(0); }
  } restore;
  // A new frame first, so that bakes from earlier tests do not use up this one's budget. Sizes 131
  // to 133 appear in no other test here, so none is baked already.
  lib.nextFrame();
  lib.setBakesPerFrame(1);
  const GlyphAtlas* first = lib.atlas("SkytossTestTiny", 131);
  ASSERT_NE(first, nullptr) << "the frame's one new atlas";
  EXPECT_FALSE(lib.deferred());
  EXPECT_EQ(lib.atlas("SkytossTestTiny", 132), nullptr) << "a second new size in the same frame waits";
  // Null can also mean a font that cannot be read; deferred() tells that this one is only waiting.
  EXPECT_TRUE(lib.deferred());
  EXPECT_EQ(lib.atlas("SkytossTestTiny", 131), first) << "a baked size is served past the budget";
  lib.nextFrame();
  EXPECT_FALSE(lib.deferred()) << "a new frame starts with nothing deferred";
  const GlyphAtlas* second = lib.atlas("SkytossTestTiny", 132);
  ASSERT_NE(second, nullptr) << "the waiting size is baked the next frame";
  EXPECT_GT(second->glyph('A').advance, 0);
  // Size 132 used up this frame's single bake.
  EXPECT_EQ(lib.atlas("SkytossTestTiny", 133), nullptr);
  lib.setBakesPerFrame(0);
  EXPECT_NE(lib.atlas("SkytossTestTiny", 133), nullptr) << "no limit: every size at once";
}

}  // namespace

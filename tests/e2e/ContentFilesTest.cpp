// Content files as outside input: found by the checker as the game finds them, bounded in size before
// they are read, paths with a NUL byte refused, and a byte-order mark taken as editors mean it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/Game.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ContentCheck.h"
#include "platform/content/SceneFile.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

/// A copy of the shipped content to change.
struct ContentCopy {
  TempDir dir;
  // Must stay below `dir`: members are initialised in order of declaration, and this one is built
  // from it.
  fs::path root = dir.path / "content";
  ContentCopy() { fs::copy(SKYTOSS_SOURCE_CONTENT, root, fs::copy_options::recursive); }
};

// No errors give an empty string, which is what a test for valid content compares with.
std::string joined(const std::vector<std::string>& errors) {
  std::string out;
  for (const auto& e : errors) out += e + "\n";
  return out;
}

std::vector<std::string> check(const fs::path& root) {
  skytoss::registerAllTypes();
  sky::Runtime rt;
  return sky::checkContent(rt, root.string());
}

// The list itself stays valid; only its place changes, to a symlink pointing out of the folder.
// The refusal can therefore come only from where the path leads.
TEST(ContentFiles, TheCheckRefusesAScenesListThatLeadsOutOfTheFolderAsTheGameDoes) {
  ContentCopy c;
  TempDir outside;
  fs::rename(c.root / "scenes.json", outside.path / "scenes.json");
  fs::create_symlink(outside.path / "scenes.json", c.root / "scenes.json");
  const std::string errors = joined(check(c.root));
  EXPECT_NE(errors.find("leads outside the content root"), std::string::npos) << errors;
}

TEST(ContentFiles, AByteOrderMarkIsTakenAsEditorsMeanIt) {
  ContentCopy c;
  for (const char* file : {"scenes.json", "catalogue/upgrades.json"}) {
    std::ifstream in(c.root / file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the same file is opened with trunc, which empties it; the text has to be in
    // memory by then.
    in.close();
    std::ofstream(c.root / file, std::ios::binary | std::ios::trunc) << "\xEF\xBB\xBF" << text;
  }
  EXPECT_EQ(joined(check(c.root)), "");
  const sky::SceneDocument d = sky::SceneDocument::parse("\xEF\xBB\xBF{\"objects\": []}", "bom.json");
  EXPECT_EQ(d.error(), "");
}

TEST(ContentFiles, APathWithANulByteIsRefusedNotCut) {
  ContentCopy c;
  // The length is given because a plain literal would end at the NUL and leave a valid
  // "scenes.json": 11 characters, the NUL and 4 more make 16.
  const std::string path("scenes.json\0.png", 16);
  try {
    sky::resolveContentPath(c.root.string(), path);
    // Reached only if nothing was thrown.
    ADD_FAILURE() << "a path with a NUL byte was resolved";
  } catch (const sky::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("NUL byte"), std::string::npos) << e.what();
  }
}

TEST(ContentFiles, AFileOverTheLimitIsRefusedBeforeItIsRead) {
  ContentCopy c;
  const fs::path big = c.root / "scenes" / "Huge.json";
  { std::ofstream(big) << "{"; }
  // One byte over the limit, the smallest size that must be refused. resize_file needs an existing
  // file, so it is created first.
  fs::resize_file(big, sky::kMaxContentTextBytes + 1);  // sparse: no disk is used
  // The refusal comes back in the document's error(), not as an exception.
  const sky::SceneDocument d = sky::SceneDocument::read(c.root.string(), "scenes/Huge.json");
  EXPECT_NE(d.error().find("more than the 16 MB"), std::string::npos) << d.error();
  EXPECT_NE(d.error().find("scenes/Huge.json"), std::string::npos) << d.error();
}

}  // namespace

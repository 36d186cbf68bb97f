// Scene files through the editor's session: unchanged when nothing changed, touched only where edited, and
// never half written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/document/SceneSession.h"
#include "platform/content/SceneText.h"
#include "platform/content/TypeRegistry.h"
#include "platform/content/Copy.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/core/SceneObject.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using skytoss::editor::SceneSession;
using skytoss::editor::SessionOptions;

// Reads in binary, so a comparison of two results also catches a changed line ending. A file that
// cannot be opened gives an empty string, not an error.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A final newline adds no empty line at the end: "a\n" and "a" both give one line. lineDiff
// therefore cannot tell whether the last newline is there, and only a comparison of whole texts
// can.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::stringstream ss(s);
  for (std::string l; std::getline(ss, l);) out.push_back(l);
  return out;
}

/// Lines removed and lines added between two texts (a line diff around one changed stretch or a few).
std::pair<size_t, size_t> lineDiff(const std::string& a, const std::string& b) {
  // The equal lines at both ends are cut off first, so the table below, whose size is the product
  // of both lengths, covers only the stretch that changed.
  const auto x = lines(a), y = lines(b);
  size_t pre = 0;
  while (pre < x.size() && pre < y.size() && x[pre] == y[pre]) ++pre;
  // The suffix may not reach into the prefix, or repeated lines would be counted twice. For a, a
  // against a, a, a the prefix takes two lines, nothing is left of x for the suffix, and the
  // result is 0 removed and 1 added.
  size_t post = 0;
  while (post < x.size() - pre && post < y.size() - pre && x[x.size() - 1 - post] == y[y.size() - 1 - post]) ++post;
  const size_t n = x.size() - pre - post, m = y.size() - pre - post;
  // l[i][j] is the length of the longest common subsequence of the two middles from i and j on.
  // The extra row and column stay 0 for a side that has run out, and filling from the end means
  // each entry finds its neighbours ready.
  std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      l[i][j] = x[pre + i] == y[pre + j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
  // With p, q, r against q, s the one common line is q, so 2 lines are removed and 1 is added. A
  // line changed in place counts on both sides, as 1 and 1.
  const size_t common = static_cast<size_t>(l[0][0]);
  return {n - common, m - common};
}

// Each test gets its own copy of the shipped content, so the saves, deletions and overwritten
// files below never touch the source tree.
struct RoundTrip : ::testing::Test {
  TempDir content, data;
  void SetUp() override { fs::copy(SKYTOSS_SOURCE_CONTENT, content.path, fs::copy_options::recursive); }
  SessionOptions options() const { return {content.str(), data.str(), 3, nullptr}; }
  fs::path file(const std::string& rel) const { return content.path / rel; }
};

// Walks the copied scenes directory instead of a list, so a new scene is covered as soon as it is
// there.
TEST_F(RoundTrip, EveryShippedSceneSavesByteForByte) {
  SceneSession s(options());
  int scenes = 0;
  for (const auto& e : fs::directory_iterator(content.path / "scenes")) {
    const std::string rel = "scenes/" + e.path().filename().string();
    SCOPED_TRACE(rel);
    const std::string before = read(e.path());
    s.open(rel);
    s.host()->step(2);  // the authoring view runs its tools' frames before anyone saves
    // Opening and stepping alone must not count as a change.
    EXPECT_FALSE(s.dirty());
    const auto r = s.save();
    ASSERT_TRUE(r.saved) << r.error << (r.checkErrors.empty() ? "" : r.checkErrors[0]);
    EXPECT_EQ(read(e.path()), before);
    // Read back, the writer's text is what it was: loading and writing agree with each other.
    const std::string written = s.text();
    // Opened a second time from the file just saved, so the text compared comes from a new load
    // and not from the scene still in memory.
    s.open(rel);
    EXPECT_EQ(s.text(), written);
    ++scenes;
  }
  // Without a lower bound, an empty directory would pass, because the loop body would not run at
  // all.
  EXPECT_GE(scenes, 8);
}

// Searches depth first and returns the first match, so of several objects with one name the
// earliest wins. A missing name throws, which lets tests use EXPECT_NO_THROW around this as a
// check that an object exists.
sky::SceneObject& named(SceneSession& s, const std::string& name) {
  // A std::function and not auto, because the lambda calls itself by this name.
  std::function<sky::SceneObject*(sky::SceneObject&)> below = [&](sky::SceneObject& o) -> sky::SceneObject* {
    if (o.name() == name) return &o;
    for (sky::Transform* c : o.transform().children())
      if (auto* f = below(c->object())) return f;
    return nullptr;
  };
  for (sky::SceneObject* r : s.roots())
    if (auto* f = below(*r)) return *f;
  throw sky::MissingKeyError("no object " + name);
}

// Writes a field found by its name in the type registry. T has to be exactly the field's own type,
// since the cast checks nothing: this is why a case below passes 45.0f and not 45.
template <class T>
void setField(sky::Component& c, const std::string& field, const T& value) {
  const sky::ComponentType& t = sky::types().componentType(c.typeName());
  const sky::FieldInfo* f = sky::types().findField(t, field);
  // On failure ASSERT_NE leaves only this function, and the calling test goes on.
  ASSERT_NE(f, nullptr);
  *static_cast<T*>(f->address(t.toDerived(c))) = value;
}

// Returns the first component whose type name is exactly `type`, and throws when there is none.
sky::Component& componentOf(sky::SceneObject& o, const std::string& type) {
  for (const auto& c : o.allComponents())
    if (type == c->typeName()) return *c;
  throw sky::MissingKeyError("no " + type);
}

// One edit and the most lines it may cost in the file. The name serves both as the trace and as
// the label of the undo step.
struct EditCase {
  const char* name;
  const char* scene;
  std::function<void(SceneSession&)> edit;
  size_t maxRemoved, maxAdded;  // lines of the file
};

TEST_F(RoundTrip, AnEditChangesOnlyTheLinesItTouches) {
  // The limits leave room for what JSON itself needs: a member added after the last one also puts
  // a comma on the line before it, which makes 1 removed and 2 added.
  const std::vector<EditCase> cases = {
      {"field in a written-out scene", "scenes/placement.json",
       [](SceneSession& s) { setField(componentOf(named(s, "Camera"), "Camera"), "fieldOfView", 45.0f); }, 1, 1},
      {"field a scene left at its default", "scenes/Level1.json",
       [](SceneSession& s) { setField(componentOf(named(s, "Ground"), "BoxCollider"), "trigger", true); }, 1, 2},
      {"name", "scenes/runner.json", [](SceneSession& s) { named(s, "Road").setName("Highway"); }, 1, 1},
      {"one coordinate", "scenes/placement.json",
       [](SceneSession& s) {
         auto& t = named(s, "Camera").transform();
         t.setLocalPosition({0, 15, -22});
       },
       1, 1},
      {"transform a scene left out", "scenes/Level1.json",
       [](SceneSession& s) { named(s, "HapticManager").transform().setLocalPosition({1, 2, 3}); }, 1, 20},
      {"reparent", "scenes/runner.json",
       [](SceneSession& s) { named(s, "Road").transform().setParent(&named(s, "Light").transform(), false); }, 1, 2},
      {"activate", "scenes/placement.json", [](SceneSession& s) { named(s, "Ground").setActive(false); }, 1, 1},
      {"add a component", "scenes/placement.json",
       [](SceneSession& s) { sky::attachComponent(named(s, "Ground"), "BoxCollider"); }, 1, 30},
      {"remove a component", "scenes/placement.json",
       [](SceneSession& s) { s.host()->runtime().destroyNow(componentOf(named(s, "Camera"), "MatchWidth")); }, 12,
       0},
      {"delete an object", "scenes/runner.json",
       [](SceneSession& s) { s.host()->runtime().destroyNow(named(s, "Wall")); }, 80, 0},
      {"duplicate an object", "scenes/runner.json",
       [](SceneSession& s) {
         sky::SceneObject& wall = named(s, "Wall");
         sky::copyOf(wall, wall.transform().parent()).setName("Wall copy");
       },
       1, 100},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases share a scene, and each saves its edit into it, so every case starts from the
    // shipped file again.
    fs::copy_file(SKYTOSS_SOURCE_CONTENT + std::string("/") + c.scene, file(c.scene),
                  fs::copy_options::overwrite_existing);
    SceneSession s(options());
    s.open(c.scene);
    const std::string before = read(file(c.scene));
    ASSERT_TRUE(s.edit(c.name, [&] { c.edit(s); }));
    const std::string expected = s.text();
    const auto r = s.save();
    ASSERT_TRUE(r.saved) << r.error << (r.checkErrors.empty() ? "" : r.checkErrors[0]);
    const std::string after = read(file(c.scene));
    const auto [removed, added] = lineDiff(before, after);
    // The upper limits alone would also pass if the save had written nothing.
    EXPECT_GE(removed + added, 1u);
    EXPECT_LE(removed, c.maxRemoved);
    EXPECT_LE(added, c.maxAdded);
    // The file says exactly what the edited scene holds.
    s.open(c.scene);
    EXPECT_EQ(s.text(), expected);
    EXPECT_FALSE(s.dirty());
  }
}

TEST_F(RoundTrip, SiblingOrderChangesMoveOnlyThoseObjects) {
  SceneSession s(options());
  s.open("scenes/placement.json");
  const std::string before = read(file("scenes/placement.json"));
  ASSERT_TRUE(s.edit("order", [&] { named(s, "b0").transform().setSiblingIndex(3); }));
  ASSERT_TRUE(s.edit("order", [&] { named(s, "s2").transform().setSiblingIndex(0); }));
  const std::string expected = s.text();
  ASSERT_TRUE(s.save().saved);
  // A line that moved counts once as removed and once as added, so a pure move gives equal counts,
  // while a line gained or lost makes them differ.
  const auto [removed, added] = lineDiff(before, read(file("scenes/placement.json")));
  EXPECT_EQ(removed, added) << "objects move; none is rewritten";
  EXPECT_GT(removed, 0u);
  s.open("scenes/placement.json");
  EXPECT_EQ(s.text(), expected);
}

TEST_F(RoundTrip, UndoAndRedoWalkTheSteps) {
  SceneSession s(options());
  s.open("scenes/placement.json");
  const std::string start = s.text();
  // An edit that changes nothing returns false and records no step. The third undo below confirms
  // it: only the rename and the run are there to take back.
  EXPECT_FALSE(s.edit("nothing", [] {}));
  ASSERT_TRUE(s.edit("rename", [&] { named(s, "Ground").setName("Floor"); }));
  const std::string renamed = s.text();
  // Setting the field and calling the method inside one edit makes them one step, so a single undo
  // goes back to the renamed scene.
  ASSERT_TRUE(s.edit("run", [&] {
    sky::Component& ring = componentOf(named(s, "CloudRing"), "OrvCircle");
    setField(ring, "Count", 6);
    sky::callMethod(ring, "Run");
  }));
  const std::string ran = s.text();
  EXPECT_EQ(s.undoLabel(), "run");
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.text(), renamed);
  ASSERT_TRUE(s.undo());
  EXPECT_EQ(s.text(), start);
  EXPECT_FALSE(s.undo());
  ASSERT_TRUE(s.redo());
  ASSERT_TRUE(s.redo());
  EXPECT_EQ(s.text(), ran);
  EXPECT_FALSE(s.redo());
  // A failing change leaves nothing half done.
  EXPECT_THROW(s.edit("bad", [&] {
    // The rename comes before the throw so that there is something to roll back.
    named(s, "Camera").setName("Half");
    throw sky::ArgumentError("refused");
  }),
               sky::ArgumentError);
  EXPECT_EQ(s.text(), ran);
}

TEST_F(RoundTrip, SuspendAndResumeGiveBackTheSceneAsItWas) {
  SceneSession s(options());
  s.open("scenes/placement.json");
  ASSERT_TRUE(s.edit("rename", [&] { named(s, "Ground").setName("Floor"); }));
  const std::string edited = s.text();
  s.suspend();
  // There is no host between suspend and resume, so the unsaved rename has to outlive the host
  // that held it.
  EXPECT_EQ(s.host(), nullptr);
  EXPECT_TRUE(s.suspended());
  s.resume();
  ASSERT_NE(s.host(), nullptr);
  EXPECT_EQ(s.text(), edited);
  EXPECT_TRUE(s.dirty());
}

TEST_F(RoundTrip, ReloadPicksUpTheFileChangedOnDisk) {
  SceneSession s(options());
  s.open("scenes/runner.json");
  EXPECT_FALSE(s.changedOnDisk());
  std::string text = read(file("scenes/runner.json"));
  // The quotes are part of the search, so a longer name that merely contains Road does not match.
  // They also make up the 6 characters replaced below.
  const size_t at = text.find("\"Road\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 6, "\"Lane0\"");
  // The stream is a temporary and closes at the end of the statement, so the new text is on disk
  // before the session is asked about it.
  std::ofstream(file("scenes/runner.json"), std::ios::binary | std::ios::trunc) << text;
  EXPECT_TRUE(s.changedOnDisk());
  s.reload();
  EXPECT_FALSE(s.changedOnDisk());
  EXPECT_NO_THROW(named(s, "Lane0"));
  EXPECT_FALSE(s.dirty());
  ASSERT_TRUE(s.undo()) << "a reload is a step that can be undone";
  EXPECT_NO_THROW(named(s, "Road"));
}

TEST_F(RoundTrip, ASceneTheCheckRejectsIsOnlySavedWhenForced) {
  SceneSession s(options());
  s.open("scenes/placement.json");
  // Gives the forced save at the end something to write, otherwise the file could not differ from
  // before.
  ASSERT_TRUE(s.edit("rename", [&] { named(s, "Ground").setName("Floor"); }));
  fs::remove(file("templates/aiming/ground.mesh"));  // an asset the scene uses vanished on disk
  const std::string before = read(file("scenes/placement.json"));
  const auto r = s.save();
  EXPECT_FALSE(r.saved);
  ASSERT_FALSE(r.checkErrors.empty());
  EXPECT_NE(r.checkErrors[0].find("ground.mesh"), std::string::npos) << r.checkErrors[0];
  EXPECT_EQ(read(file("scenes/placement.json")), before);
  EXPECT_TRUE(s.save(true).saved);
  EXPECT_NE(read(file("scenes/placement.json")), before);
}

TEST_F(RoundTrip, AFailedWriteLeavesTheOldFileWhole) {
  const fs::path target = content.path / "scene.json";
  const std::string old = "{\"objects\": []}\n";
  std::ofstream(target, std::ios::binary) << old;
  // The temporary file cannot be made: something else sits at its name.
  fs::create_directory(target.string() + ".saving");
  // Caught by hand and not with EXPECT_THROW, because the message is checked too: it has to name
  // the target file.
  try {
    sky::writeFileAtomically(target.string(), "new");
    ADD_FAILURE() << "the write went through";
  } catch (const sky::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  EXPECT_EQ(read(target), old);
  // The directory has to go, or the next write would fail for this reason and not because of the
  // size limit.
  fs::remove(target.string() + ".saving");

  // The disk fills up half way through: the file size limit stops the write.
  struct rlimit was {};
  getrlimit(RLIMIT_FSIZE, &was);
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards.
  struct rlimit small = was;
  small.rlim_cur = 4096;
  // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write call returns an error instead.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The outcome is only noted here and checked once the limit and the signal handler are back.
  bool threw = false;
  try {
    sky::writeFileAtomically(target.string(), std::string(100000, 'x'));
  } catch (const sky::ContentError&) {
    threw = true;
  }
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(threw);
  EXPECT_EQ(read(target), old);
  EXPECT_FALSE(fs::exists(target.string() + ".saving")) << "the temporary file is cleaned up";

  // After both failures an ordinary write must still succeed, so neither has left anything in its
  // way.
  sky::writeFileAtomically(target.string(), "{}\n");
  EXPECT_EQ(read(target), "{}\n");
}

TEST(SceneText, PatchKeepsTheFileAndItsFormatting) {
  // A hand-written file on one line, keys in its own order and defaults left out.
  const std::string file = R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "T", "fields": {}}]}]})";
  // The same scene as `file`, but written out in full: id before name, and both fields present.
  const std::string before =
      R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "T", "fields": {"x": 1, "y": 2}}]}]})";
  EXPECT_EQ(sky::patchSceneText(file, before, before), file);
  const std::string after =
      R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "T", "fields": {"x": 1, "y": 5}}]}]})";
  // Only what differs between `before` and `after` reaches the file. y went from 2 to 5 and is
  // added, x stayed 1 and is still left out, and name stays ahead of id.
  EXPECT_EQ(sky::patchSceneText(file, before, after),
            R"({"objects": [{"name": "A", "id": "a", "components": [{"type": "T", "fields": {"y": 5}}]}]})");
  const std::string renamed =
      R"({"objects": [{"id": "a", "name": "B", "components": [{"type": "T", "fields": {"x": 1, "y": 2}}]}]})";
  EXPECT_EQ(sky::patchSceneText(file, before, renamed),
            R"({"objects": [{"name": "B", "id": "a", "components": [{"type": "T", "fields": {}}]}]})");
  // A file that does not parse is an error, even though both other texts are good.
  EXPECT_THROW(sky::patchSceneText("{\"objects\": [", before, after), sky::ContentError);
}

}  // namespace

// What a designer must be able to trust of the editor's window: Play runs the scene as edited on a save of
// its own, nothing unsaved is thrown away without a question or lost to a crash, a save never silently
// overwrites, and a typed value applies whole or not at all.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "editor/Recovery.h"
#include "editor_window/EditorWindowFixture.h"
#include "placement/CirclePositioner.h"
#include "placement/OrvCircle.h"
#include "progression/LevelLoader.h"
#include "progression/LevelingSystem.h"
#include "platform/core/Runtime.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/host/Host.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/SettingsStore.h"

namespace {

using namespace editor_window_test;

/// Every file under `dir` with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  // Paths are stored relative to the folder, so comparing two snapshots shows a file added,
  // removed or changed. Folders themselves are not recorded, and an empty one goes unnoticed.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = read(e.path());
  return out;
}

// Searches a given runtime, such as the running game's, where the fixture's named() looks in the
// edited scene. It walks the tree with its own stack and returns the first live object of that
// name, or null. A destroyed object cannot match, though its children are still visited.
sky::SceneObject* findIn(sky::Runtime& rt, const std::string& name) {
  std::vector<sky::SceneObject*> todo = rt.rootObjects();
  while (!todo.empty()) {
    sky::SceneObject* o = todo.back();
    todo.pop_back();
    if (!o->destroyed() && o->name() == name) return o;
    for (sky::Transform* c : o->transform().children()) todo.push_back(&c->object());
  }
  return nullptr;
}

// Adds the actions the tests below share: asking the window to close, typing with frames in
// between, and renaming as an edit.
struct Designer : EditorWindow {
  /// A window close request, as the window manager sends it.
  void closeWindow() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    push(e);
    frames(2);
  }
  /// Keys typed one at a time, frames between them.
  void typeKeys(const std::string& text) {
    for (char c : text) type(std::string(1, c));
  }
  // The rename goes through the session's edit, which is what makes the scene unsaved and gives
  // Undo a step to take back. The tests use it as their smallest visible change.
  void rename(const std::string& from, const std::string& to) {
    ASSERT_TRUE(editor->session().edit("Rename " + from, [&] { named(from).setName(to); }));
  }
};

// A level scene: the player's save names another level, which Play must not show nor touch.
struct DesignerOnALevel : Designer {
  // Has the fixture open Level2 instead of its default scene. The save written in SetUp, and the
  // snapshot taken of it, let the tests tell the player's data from the play's own.
  std::string firstScene() const override { return "Level2"; }
  std::map<std::string, std::string> before;
  void SetUp() override {
    {
      // The store lives in a block of its own, so it is gone before the snapshot is taken and
      // before the editor starts on the same folder.
      sky::SettingsStore save(data.str());
      save.setInt("SCENEX", 3);
      save.setInt("CURRENTLEVEL", 7);
    }
    // Taken before the editor starts, so anything the editor writes to the data folder while
    // starting would show up as a difference too.
    before = snapshot(data.path);
    // With an empty snapshot the comparison at the end could pass without having guarded a single
    // file.
    ASSERT_FALSE(before.empty());
    Designer::SetUp();
  }
};

TEST_F(DesignerOnALevel, PlayShowsTheEditedLevelOnAThrowawaySaveWithKeysReachingTheGame) {
  // Rename the ground in the inspector, typed one key at a time.
  const std::string groundId = named("Ground").id();
  click(editor->widgetRect("Object:" + groundId));
  ASSERT_EQ(editor->selectedId(), groundId);
  click(editor->widgetRect("Name"));
  // End puts the cursor behind the present name, so typing X2 turns Ground into GroundX2 instead
  // of replacing it.
  key(SDLK_END);
  typeKeys("X2");
  key(SDLK_RETURN);
  ASSERT_NO_THROW(named("GroundX2")) << editor->message();
  EXPECT_TRUE(editor->unsaved());
  // Read after the rename but with nothing saved, so this is the old text. Play and Stop both have
  // to leave it on disk unchanged.
  const std::string onDisk = read(content.path / "scenes/Level2.json");

  click(editor->widgetRect("Play"));
  ASSERT_TRUE(editor->playing()) << editor->message();
  // Kept in a variable because the test asks after Stop whether this folder is gone.
  const std::string playDir = editor->playDataDir();
  EXPECT_FALSE(playDir.empty());
  // Both paths are resolved first, so two spellings of one folder, or a link to it, would count as
  // equal and fail here.
  EXPECT_NE(fs::weakly_canonical(playDir), fs::weakly_canonical(data.path));
  // The level scene goes through the loader, which loads this scene with its edit, not the save's level.
  sky::SceneObject* ground = nullptr;
  // Loading takes a varying number of frames, so the loop runs up to 900 and stops as soon as the
  // ground is found. The runtime is fetched anew after each frame, and the active scene has to be
  // number 2, so an object found while the loader is still active does not count.
  for (int i = 0; i < 900 && !ground; ++i) {
    frames(1);
    sky::Runtime& rt = editor->game()->runtime();
    if (sky::SceneManager::current().activeSceneIndex() == 2) ground = findIn(rt, "GroundX2");
  }
  ASSERT_NE(ground, nullptr) << "the edited level is played; active scene "
                             << sky::SceneManager::current().activeSceneIndex() << "; " << editor->message();
  EXPECT_NE(skytoss::LevelLoader::instance.tryGet(), nullptr) << "through the loader";
  shot("playing-level2");

  // Keys reach the game.
  SDL_Event down{};
  // Press and release are sent as separate events with frames between them, so the held state can
  // be seen in both positions. The release is a copy of the press and therefore names the same
  // key.
  down.type = SDL_KEYDOWN;
  down.key.keysym.sym = SDLK_SPACE;
  down.key.keysym.scancode = SDL_SCANCODE_SPACE;
  down.key.state = SDL_PRESSED;
  push(down);
  frames(2);
  EXPECT_TRUE(sky::Input::keyHeld(sky::Key::Space));
  SDL_Event up = down;
  up.type = SDL_KEYUP;
  up.key.state = SDL_RELEASED;
  push(up);
  frames(2);
  EXPECT_FALSE(sky::Input::keyHeld(sky::Key::Space));

  click(editor->widgetRect("Stop"));
  ASSERT_FALSE(editor->playing());
  EXPECT_NO_THROW(named("GroundX2")) << "Stop returns to the scene as edited";
  EXPECT_TRUE(editor->unsaved());
  EXPECT_FALSE(fs::exists(playDir)) << "the throwaway folder goes with the play";
  EXPECT_EQ(read(content.path / "scenes/Level2.json"), onDisk);
  EXPECT_EQ(snapshot(data.path), before) << "the data folder given to the editor is untouched";
}

TEST_F(Designer, UnsavedEditsAreAskedAboutBeforeAnythingThrowsThemAway) {
  const fs::path file = content.path / "scenes/placement.json";
  const std::string original = read(file);
  struct Case {
    const char* what;
    std::function<void()> trigger;
  };
  // The triggers are functions because each case runs its own twice: once to cancel and once to
  // discard.
  const Case cases[] = {
      {"window close request", [&] { closeWindow(); }},
      {"Quit", [&] {
         click(editor->widgetRect("Menu:Scene"));
         click(editor->widgetRect("Quit"));
       }},
      {"reload", [&] { key(SDLK_r, KMOD_CTRL); }},
      {"open another scene", [&] {
         click(editor->widgetRect("Menu:Scene"));
         click(editor->widgetRect("Open..."));
         frames(1);
         click(editor->widgetRect("Scene:runner"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round needs the scene to hold an object named Ground again. The end of the round before
    // sees to that, either by the reload or by starting a fresh editor.
    rename("Ground", "Floor");
    c.trigger();
    ASSERT_EQ(editor->question(), "Unsaved changes");
    click(editor->widgetRect("Unsaved:Cancel"));
    EXPECT_EQ(editor->question(), "");
    EXPECT_TRUE(editor->running());
    // Cancel has to leave things as they were: the editor runs, the same scene is open, and the
    // edit is still there and still unsaved.
    EXPECT_EQ(editor->session().path(), "scenes/placement.json");
    EXPECT_NO_THROW(named("Floor"));
    EXPECT_TRUE(editor->unsaved());
    // Asked again, Discard lets the action happen.
    c.trigger();
    ASSERT_EQ(editor->question(), "Unsaved changes");
    click(editor->widgetRect("Unsaved:Discard"));
    // Discard ends in one of three ways, depending on the trigger: the editor has stopped, another
    // scene is open, or the same scene is back without its edits.
    const bool done = !editor->running() || editor->session().path() != "scenes/placement.json" ||
                      !editor->unsaved();
    EXPECT_TRUE(done) << editor->message();
    EXPECT_EQ(read(file), original);
    // After quitting or opening the runner the editor is replaced to get placement back. After a
    // reload it can go on, and the renamed object has to be gone.
    if (!editor->running() || editor->session().path() != "scenes/placement.json") startEditor();  // a fresh editor
    else EXPECT_THROW(named("Floor"), std::runtime_error) << "reloaded from disk";
  }
  // Save answers the question by saving, then the window closes.
  rename("Ground", "Floor");
  closeWindow();
  ASSERT_EQ(editor->question(), "Unsaved changes");
  click(editor->widgetRect("Unsaved:Save"));
  EXPECT_FALSE(editor->running());
  EXPECT_NE(read(file).find("\"Floor\""), std::string::npos);
  // Nothing unsaved: no question.
  startEditor();
  closeWindow();
  EXPECT_EQ(editor->question(), "");
  EXPECT_FALSE(editor->running());
}

TEST_F(Designer, ASaveOverAFileChangedOnDiskAsksWhichToKeep) {
  const fs::path file = content.path / "scenes/placement.json";
  const std::string original = read(file);
  // Plays another program writing the scene behind the editor's back. It starts from the original
  // text, so the editor's own edit is not in it, and returns what it wrote. The 8 is the length of
  // "Ground" with its quotes: 6 + 2.
  auto theirs = [&] {
    std::string t = original;
    const size_t at = t.find("\"Ground\"");
    t.replace(at, 8, "\"Theirs\"");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << t;
    return t;
  };
  // Keep mine, after a look at both.
  rename("Ground", "Mine");
  const std::string onDisk = theirs();
  key(SDLK_s, KMOD_CTRL);
  ASSERT_EQ(editor->question(), "Changed on disk");
  EXPECT_EQ(read(file), onDisk) << "nothing written before the answer";
  click(editor->widgetRect("Conflict:Show both"));
  frames(1);
  EXPECT_GT(count(editor->viewportRect(), text), 500) << "both texts are shown";
  // Showing both texts does not answer the question, so the choice can still be made afterwards.
  click(editor->widgetRect("Conflict:Keep mine"));
  EXPECT_EQ(editor->question(), "");
  EXPECT_NE(read(file).find("\"Mine\""), std::string::npos);
  EXPECT_EQ(read(file).find("\"Theirs\""), std::string::npos);
  EXPECT_FALSE(editor->unsaved());

  // Take theirs: the file wins, Undo brings the edit back.
  rename("Mine", "Mine again");
  // The file now holds "Mine" from the save above, while "Mine again" exists in the editor alone.
  // The 6 is the length of "Mine" with its two quotes.
  std::string t = read(file);
  t.replace(t.find("\"Mine\""), 6, "\"Theirs\"");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << t;
  key(SDLK_s, KMOD_CTRL);
  ASSERT_EQ(editor->question(), "Changed on disk");
  click(editor->widgetRect("Conflict:Take theirs"));
  EXPECT_NO_THROW(named("Theirs"));
  EXPECT_EQ(read(file), t);
  // Taking the file's version is itself a step in the undo history, so the edit it replaced is not
  // lost.
  key(SDLK_z, KMOD_CTRL);
  EXPECT_NO_THROW(named("Mine again"));
}

TEST_F(Designer, AReadOnlySceneIsRefusedWithItsName) {
  const fs::path file = content.path / "scenes/placement.json";
  const std::string original = read(file);
  // This replaces the file's permissions, leaving reading for everyone and writing for nobody.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  rename("Ground", "Floor");
  key(SDLK_s, KMOD_CTRL);
  frames(1);
  EXPECT_TRUE(editor->messageIsError());
  EXPECT_NE(editor->message().find("scenes/placement.json"), std::string::npos) << editor->message();
  EXPECT_NE(editor->message().find("read-only"), std::string::npos) << editor->message();
  EXPECT_EQ(read(file), original);
  // A refused save must not have made the file writable on the way, so the permissions are
  // compared as well as the text.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(editor->unsaved());
}

TEST_F(Designer, TypedValuesApplyWholeOnEnterOrAreRefusedKeepingTheOldOne) {
  const fs::path file = content.path / "scenes/placement.json";
  editor->select(named("CloudRing").id());
  frames(2);
  // Reads the value from the scene at each call, apart from what the field shows. Within this test
  // the name hides the fixture's count, which counts pixels.
  auto count = [&] { return named("CloudRing").expectComponent<skytoss::OrvCircle>().Count; };
  // A click with Ctrl held opens the number field for typing, and what is typed replaces the old
  // value: 24 typed over 10 gives 24, not 1024. Ctrl is let go before the first key, or the digits
  // would arrive as shortcuts.
  auto startTyping = [&] {
    const Rect r = editor->widgetRect("OrvCircle.Count");
    ASSERT_GT(r.w, 0);
    modifier(SDLK_LCTRL, true);
    click(r);
    modifier(SDLK_LCTRL, false);
  };
  ASSERT_EQ(count(), 10);
  // 4, 40 and 400: the last is out of range, and the field keeps 10, not the 40 typed on the way.
  startTyping();
  typeKeys("400");
  EXPECT_EQ(count(), 10) << "nothing applies while typing";
  key(SDLK_RETURN);
  EXPECT_EQ(count(), 10);
  EXPECT_TRUE(editor->messageIsError());
  EXPECT_NE(editor->message().find("keeps 10"), std::string::npos) << editor->message();
  // A refused value is no edit: the scene does not become unsaved.
  EXPECT_FALSE(editor->unsaved());
  // A good value applies on Enter, as one undo step.
  startTyping();
  typeKeys("24");
  key(SDLK_RETURN);
  EXPECT_EQ(count(), 24);
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(count(), 10) << editor->message() << " / undo: " << editor->session().undoLabel();
  // Leaving the field applies it too.
  startTyping();
  typeKeys("12");
  // A click near the corner of the view takes the focus out of the field. It may change the
  // selection as well, so the object is selected again before the next field is opened.
  click(editor->viewportRect().x + 10, editor->viewportRect().y + 10);
  EXPECT_EQ(count(), 12);
  // Ctrl+S while typing applies the value and saves it.
  editor->select(named("CloudRing").id());
  frames(2);
  startTyping();
  typeKeys("30");
  key(SDLK_s, KMOD_CTRL);
  frames(1);
  EXPECT_EQ(count(), 30);
  EXPECT_FALSE(editor->unsaved()) << editor->message();
  EXPECT_NE(read(file).find("\"Count\": 30"), std::string::npos);
}

TEST_F(Designer, DeletingAnObjectOthersReferToNamesThemAndAsksAndCtrlDDuplicates) {
  auto exists = [&](const std::string& id) { return editor->session().find(id) != nullptr; };
  // The balloon grid lists its balloons: deleting one asks, naming the grid's field.
  editor->select("obj1");
  frames(1);
  key(SDLK_DELETE);
  ASSERT_EQ(editor->question(), "Referenced elsewhere");
  ASSERT_FALSE(editor->referencesShown().empty());
  // The line names the object, the component, the field and the place in the list. The deleted
  // balloon is the grid's first entry, hence index 0.
  EXPECT_NE(editor->referencesShown()[0].find("BalloonGrid: OrvGrid.gameObjects[0]"), std::string::npos)
      << editor->referencesShown()[0];
  click(editor->widgetRect("Referenced:Cancel"));
  EXPECT_EQ(editor->question(), "");
  EXPECT_TRUE(exists("obj1"));
  EXPECT_FALSE(editor->unsaved());
  // The Delete button has to ask just as the Delete key did above.
  click(editor->widgetRect("Delete"));
  ASSERT_EQ(editor->question(), "Referenced elsewhere");
  click(editor->widgetRect("Referenced:Anyway"));
  EXPECT_FALSE(exists("obj1"));
  key(SDLK_z, KMOD_CTRL);
  EXPECT_TRUE(exists("obj1"));
  // Ctrl+D duplicates, Ctrl+Z takes the copy away.
  editor->select("ground");
  frames(1);
  // Counting the root objects shows the copy appear and go without knowing the id it was given.
  const int roots = static_cast<int>(editor->session().roots().size());
  key(SDLK_d, KMOD_CTRL);
  EXPECT_EQ(static_cast<int>(editor->session().roots().size()), roots + 1);
  EXPECT_NE(editor->selectedId(), "ground") << "the copy is selected";
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(static_cast<int>(editor->session().roots().size()), roots);
  // The whole grid goes with its balloons: references inside what is deleted do not count.
  editor->select("grid");
  frames(1);
  key(SDLK_DELETE);
  EXPECT_EQ(editor->question(), "") << (editor->referencesShown().empty() ? "" : editor->referencesShown()[0]);
  EXPECT_FALSE(exists("grid"));
  EXPECT_FALSE(exists("obj1"));
}

struct DesignerOnTheLoader : Designer {
  std::string firstScene() const override { return "Loader"; }
};

TEST_F(DesignerOnTheLoader, TheGamesErrorsDuringPlayShowInTheConsole) {
  // The console's height before Play is the baseline that makes its height during play mean
  // something.
  EXPECT_EQ(editor->consoleRect().h, 0) << "hidden while editing, unless asked for";
  // Letters are thin and blend with the background, so green and blue may go higher here than for
  // a solid patch of red.
  auto red = [](Colour c) { return c.r > 200 && c.g < 140 && c.b < 140; };
  // The level texts are required; left empty, the game fails on its first frame and says where.
  sky::SceneObject& common = named("Common");
  // The reference is emptied through an edit, so Play, which runs the scene as edited, takes the
  // fault into the game with nothing written to disk. The ASSERT inside leaves the lambda, not the
  // test.
  ASSERT_TRUE(editor->session().edit("Empty a text", [&] {
    auto* levels = common.component<skytoss::LevelingSystem>();
    ASSERT_NE(levels, nullptr);
    levels->CurrentLevelText = nullptr;
  }));
  click(editor->widgetRect("Play"));
  ASSERT_TRUE(editor->playing()) << editor->message();
  frames(1);
  const Rect console = editor->consoleRect();
  ASSERT_GT(console.h, 40) << "shown while playing";
  auto hasError = [&] {
    for (const std::string& l : editor->consoleLines())
      if (l.find("LevelingSystem") != std::string::npos) return true;
    return false;
  };
  // Runs up to 60 frames and stops once the error is listed. One more frame follows before the
  // pixels are counted, so that the line has been drawn.
  for (int i = 0; i < 60 && !hasError(); ++i) frames(1);
  ASSERT_TRUE(hasError()) << "the game's error is in the console";
  frames(1);
  EXPECT_GT(count(console, red), 30) << "shown in red";
  click(editor->widgetRect("Stop"));
}

TEST_F(Designer, SearchFindsObjectsInTheHierarchyAndTypesToAdd) {
  ASSERT_GT(editor->widgetRect("Object:ground").w, 0);
  click(editor->widgetRect("Hierarchy:Search"));
  // The odd capitals show that the search ignores case. The row found has the id obj1, so it is
  // the object's name that is matched and not its id.
  typeKeys("BALLoon");
  EXPECT_EQ(editor->widgetRect("Object:ground").w, 0) << "not a match";
  const Rect balloons = editor->widgetRect("Object:obj1");
  ASSERT_GT(balloons.w, 0) << "a balloon row, found inside the grid";
  click(balloons);
  EXPECT_EQ(editor->selectedId(), "obj1");

  editor->select("ground");
  frames(2);
  click(editor->widgetRect("Add component"));
  // Part of a type's name is enough and case does not matter: circlepos leaves CirclePositioner in
  // the list and drops OrvGrid.
  typeKeys("circlepos");
  EXPECT_EQ(editor->widgetRect("AddComponent:OrvGrid").w, 0);
  const Rect add = editor->widgetRect("AddComponent:CirclePositioner");
  ASSERT_GT(add.w, 0);
  click(add);
  EXPECT_NE(named("Ground").component<skytoss::CirclePositioner>(), nullptr) << editor->message();
}

TEST_F(DesignerOnALevel, TheViewShowsTheLevelsSkyNotABlankBackground) {
  frames(2);
  shot("level2-view");
  const Rect v = editor->viewportRect();
  // A patch of 40 by 40 is 1600 pixels. The last check wants more than 1500 of them in the sky's
  // colours, so at most 99 may differ.
  const Rect corner{v.x + 2, v.y + 2, 40, 40};
  // The view's own plain background, drawn where the scene has no camera of its own.
  auto plain = [](Colour c) { return std::abs(c.r - 76) < 4 && std::abs(c.g - 82) < 4 && std::abs(c.b - 92) < 4; };
  EXPECT_EQ(count(corner, plain), 0) << "the level's sky, as its camera clears it";
  // Level2's cameras clear to the sky in their background colour.
  const sky::Camera* camera = nullptr;
  for (sky::SceneObject* o : editor->session().roots()) {
    std::function<void(sky::SceneObject&)> look = [&](sky::SceneObject& x) {
      // Keeps the camera with the lowest depth found anywhere in the tree. On a tie the one met
      // first stays.
      if (const auto* c = x.component<sky::Camera>(); c && (!camera || c->depth < camera->depth)) camera = c;
      for (sky::Transform* t : x.transform().children()) look(t->object());
    };
    look(*o);
  }
  ASSERT_NE(camera, nullptr);
  ASSERT_EQ(camera->clear, sky::CameraClear::Sky);
  // Clearing to the sky, the game draws the scene's sky material: the corner, above the horizon, lies
  // between the gradient's top and horizon colours.
  const sky::SceneAtmosphere* look = nullptr;
  // The atmosphere is looked for on root objects alone, and the first one found is used.
  for (sky::SceneObject* o : editor->session().roots())
    if (!look) look = o->component<sky::SceneAtmosphere>();
  ASSERT_TRUE(look && look->sky);
  const sky::Color top = look->sky->skyTop, horizon = look->sky->skyHorizon;
  // Colours run from 0 to 1 and pixels from 0 to 255, with a margin of 4 for rounding. Ends of 0.2
  // and 0.6 become 51 and 153, so 47 to 157 passes. Taking the smaller end first makes it work
  // whichever way the gradient runs.
  auto between = [](int v, float a, float b) {
    return v >= static_cast<int>(std::min(a, b) * 255) - 4 && v <= static_cast<int>(std::max(a, b) * 255) + 4;
  };
  auto sky = [&](Colour c) {
    return between(c.r, top.r, horizon.r) && between(c.g, top.g, horizon.g) && between(c.b, top.b, horizon.b);
  };
  EXPECT_GT(count(corner, sky), 1500);
}

TEST_F(Designer, SnappingPutsADraggedHandleOnTheGrid) {
  click(editor->widgetRect("Snap"));
  click(editor->widgetRect("Object:ring"));
  ASSERT_EQ(editor->selectedId(), "ring");
  const sky::Vector3 start = named("CloudRing").transform().position();
  float ox, oy, tx, ty;
  // Projecting the object's place and a point one unit along x gives the handle's direction on
  // screen, wherever the camera stands.
  ASSERT_TRUE(editor->project(start, ox, oy));
  ASSERT_TRUE(editor->project(start + sky::Vector3{1, 0, 0}, tx, ty));
  const float dx = tx - ox, dy = ty - oy, d = std::sqrt(dx * dx + dy * dy);
  // If x pointed nearly at the viewer, both points would fall together and the division by d below
  // would have no usable direction.
  ASSERT_GT(d, 2.0f);
  const float gx = ox + dx / d * 12, gy = oy + dy / d * 12;  // on the x handle, near its root
  moveTo(gx, gy);
  button(gx, gy, true);
  // Five moves of 9 pixels drag the handle 45 pixels along its own line, and the button is
  // released where the last move ended. If a unit covers 30 pixels, that is a drag of about 1.5
  // units.
  for (int i = 1; i <= 5; ++i) moveTo(gx + dx / d * 9 * i, gy + dy / d * 9 * i);
  button(gx + dx / d * 45, gy + dy / d * 45, false);
  frames(1);
  const sky::Vector3 moved = named("CloudRing").transform().position();
  EXPECT_GT(moved.x, start.x + 0.1f) << editor->message();
  // Doubling turns half units into whole numbers: 1.5 gives 3 and passes, while 1.3 gives 2.6 and
  // misses the nearest whole number by 0.4.
  EXPECT_NEAR(moved.x * 2, std::round(moved.x * 2), 1e-4) << "on the half-unit grid: " << moved.x;
  EXPECT_NEAR(moved.y, start.y, 1e-4);
  EXPECT_NEAR(moved.z, start.z, 1e-4);
}

TEST_F(Designer, ThePickerOffersScenesAndTemplatesNotAssets) {
  click(editor->widgetRect("Menu:Scene"));
  click(editor->widgetRect("Open..."));
  frames(1);
  EXPECT_GT(editor->widgetRect("File:templates/aiming/grenade.json").w, 0) << "a template file";
  EXPECT_EQ(editor->widgetRect("File:templates/aiming/grenade_mat.json").w, 0) << "a material is not a scene";
  EXPECT_EQ(editor->widgetRect("File:templates/aiming/upgrades.json").w, 0) << "nor is a catalogue";
}

TEST_F(Designer, AKilledEditorsEditsAreOfferedAtTheNextStart) {
  TempDir recovery;
  // The child is told where to put this file, and its appearance is the sign that the edits are in
  // the recovery folder and the kill may come.
  const fs::path ready = recovery.path / "ready";
  const fs::path state = recovery.path / "state";
  const std::string original = read(content.path / "scenes/placement.json");
  editor.reset();  // one editor at a time
  const pid_t child = fork();
  if (child == 0) {
    // The child starts this same program again, found through /proc, so it shares no window or
    // test state with the parent. The flag has it run as an editor with unsaved edits.
    execl("/proc/self/exe", "test_editor_window", "--unsaved-editor", content.str().c_str(), data.str().c_str(),
          state.string().c_str(), "placement", ready.string().c_str(), static_cast<char*>(nullptr));
    // Reached when the program could not be started. _exit leaves at once, without running the
    // parent's exit handlers in the forked copy.
    _exit(127);
  }
  ASSERT_GT(child, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  int status = 0;
  bool exited = false;
  // Waits up to 90 seconds for the file while also asking, without blocking, whether the child has
  // ended early. A child already collected here must not be killed or waited for again, which is
  // what the flag records.
  while (!fs::exists(ready) && std::chrono::steady_clock::now() < until)
    if (waitpid(child, &status, WNOHANG) == child) {
      exited = true;
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  if (!exited) {
    // SIGKILL cannot be caught, so the editor gets no chance to save or tidy up, as in a real
    // crash. The wait after it collects the child and fills in the status checked below.
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(fs::exists(ready)) << "the editor kept its edits in a recovery file before it was killed (exit "
                                 << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
  // The child has to have died from the kill. Had it ended by itself, the recovery below would
  // prove nothing about a crash.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(read(content.path / "scenes/placement.json"), original);

  EditorOptions o;
  // The new editor gets the same content, data and recovery folders and the same scene as the
  // killed one, so that it looks where the edits were left.
  o.contentDir = content.str(), o.dataDir = data.str(), o.recoveryDir = state.string(), o.scene = "placement";
  o.vsync = false, o.keepFrames = true, o.width = 1100, o.height = 700;
  editor = std::make_unique<Editor>(o);
  frames(3);
  ASSERT_EQ(editor->question(), "Recover unsaved edits");
  click(editor->widgetRect("Recover:Restore"));
  EXPECT_EQ(editor->question(), "");
  EXPECT_NO_THROW(named("Kept Floor")) << editor->message();
  EXPECT_TRUE(editor->unsaved()) << "restored, not yet saved";
  EXPECT_EQ(read(content.path / "scenes/placement.json"), original);
  // Once saved, nothing is left to recover.
  key(SDLK_s, KMOD_CTRL);
  EXPECT_FALSE(editor->unsaved()) << editor->message();
  // Asks for the recovery file's path by content folder and scene, so the test does not depend on
  // how such files are named.
  const std::string kept = skytoss::editor::RecoveryFiles(state.string()).fileFor(content.str(), "scenes/placement.json");
  // The file need not be gone in the very frame of the save, so it is given up to 300 frames.
  for (int i = 0; i < 300 && fs::exists(kept); ++i) frames(1);
  EXPECT_FALSE(fs::exists(kept));
}

}  // namespace

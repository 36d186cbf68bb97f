// The editor's window: selecting, editing, running tools, undo, saving, playing.
#include "editor_window/EditorWindowFixture.h"

#include "placement/OrvCircle.h"
#include "platform/input/Input.h"

namespace {

using namespace editor_window_test;

// One long run in which each step starts from what the last one left. Typing the count, ticking
// the box and running the tool are three separate edits, and the undo and redo part depends on
// that order.
TEST_F(EditorWindow, SelectEditRunUndoRedoSaveReload) {
  const fs::path file = content.path / "scenes/placement.json";
  // The text on disk before any edit, kept to show later that saving really wrote something. The
  // scene lies in the temporary copy of the content, so the save leaves the source content alone.
  const std::string original = read(file);
  // The panels show: the hierarchy's rows, the inspector's prompt, the scene with the tools' guides.
  EXPECT_GT(count(editor->hierarchyRect(), text), 200);
  EXPECT_GT(count(editor->inspectorRect(), text), 50);
  // This rectangle is used again after the click, to count highlighted pixels. That holds only
  // while selecting leaves the row where it is.
  const Rect ringRow = editor->widgetRect("Object:ring");
  ASSERT_GT(ringRow.w, 0) << "the cloud ring has a row in the hierarchy";
  EXPECT_TRUE(editor->hierarchyRect().contains(ringRow.x, ringRow.y));
  EXPECT_LT(count(ringRow, selectedRow), 20);
  EXPECT_GT(count(editor->viewportRect(), guideCyan), 100) << "the cloud ring's circle guide";

  // Click the middle of the cloud ring in the viewport: its sphere volume is what the ray meets first.
  sky::SceneObject& ring = named("CloudRing");
  float x = 0, y = 0;
  // The projected point is in window pixels, the same space that viewportRect, moveTo and click
  // use.
  ASSERT_TRUE(editor->project(ring.transform().position(), x, y));
  ASSERT_TRUE(editor->viewportRect().contains(x, y));
  click(x, y);
  shot("selected");
  ASSERT_EQ(editor->selectedId(), ring.id()) << editor->message();
  EXPECT_GT(count(ringRow, selectedRow), 1000) << "its row is highlighted";
  const int inspectorText = count(editor->inspectorRect(), text);
  EXPECT_GT(inspectorText, 500) << "the inspector shows its components";

  // Change fields in the inspector: a number typed in, and a box ticked.
  ASSERT_EQ(children("CloudRing"), 10);
  const int marksAtTen = count(editor->viewportRect(), placeMark);  // each inside a cloud of the last run
  enterNumber("OrvCircle.Count", "6");
  EXPECT_GT(count(editor->viewportRect(), placeMark), marksAtTen + 20)
      << "the guide shows the six new places, most of them between the clouds, before anything runs";
  shot("count");
  // The component is looked up again after each later edit instead of through this reference, so
  // the checks do not depend on the object outliving an edit.
  auto& circle = named("CloudRing").expectComponent<skytoss::OrvCircle>();
  EXPECT_EQ(circle.Count, 6) << editor->message();
  const bool facing = circle.FaceOutwards;
  click(editor->widgetRect("OrvCircle.FaceOutwards"));
  EXPECT_NE(named("CloudRing").expectComponent<skytoss::OrvCircle>().FaceOutwards, facing);

  // Run the placement command: six clouds now.
  const int marksBeforeRun = count(editor->viewportRect(), placeMark);
  // The run replaces ten clouds with six. children() leaves out objects already marked destroyed,
  // so old clouds awaiting removal would not be counted.
  click(editor->widgetRect("OrvCircle.Run"));
  frames(2);
  EXPECT_EQ(children("CloudRing"), 6) << editor->message();
  EXPECT_LT(count(editor->viewportRect(), placeMark), marksBeforeRun) << "the new clouds sit on the marks";
  // The text of the whole scene, so the comparison after redo covers everything the session writes
  // out, not just the number of clouds.
  const std::string afterRun = editor->session().text();

  // Undo the run and the tick; redo them.
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(children("CloudRing"), 10);
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(named("CloudRing").expectComponent<skytoss::OrvCircle>().FaceOutwards, facing);
  // Two undos take back the run and then the tick. The typed count is the third step back, so it
  // stays at 6 while ten clouds stand in the scene again.
  EXPECT_EQ(named("CloudRing").expectComponent<skytoss::OrvCircle>().Count, 6);
  key(SDLK_y, KMOD_CTRL);
  key(SDLK_y, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), afterRun);
  EXPECT_EQ(children("CloudRing"), 6);

  // Save, then read the file again: the scene is what was saved.
  key(SDLK_s, KMOD_CTRL);
  EXPECT_FALSE(editor->messageIsError()) << editor->message();
  const std::string saved = read(file);
  EXPECT_NE(saved, original);
  EXPECT_NE(saved.find("\"Count\": 6"), std::string::npos);
  click(editor->widgetRect("Reload"));
  EXPECT_EQ(editor->session().text(), afterRun);
  EXPECT_FALSE(editor->session().dirty());
  // Reloading only reads: the file still holds the bytes that the save wrote.
  EXPECT_EQ(read(file), saved);
}

TEST_F(EditorWindow, DragReparentsInTheHierarchyAndTheHandleMovesTheSelection) {
  // Drag the Ground row onto the Light row.
  const Rect from = editor->widgetRect("Object:ground"), onto = editor->widgetRect("Object:light");
  ASSERT_GT(from.w, 0);
  ASSERT_GT(onto.w, 0);
  moveTo(from.x + 30, from.centreY());
  button(from.x + 30, from.centreY(), true);
  // The held pointer travels in six steps with a frame after each, so the editor sees a drag and
  // not a jump. At i = 3 it is halfway between the rows; at i = 6 it is on the middle of the Light
  // row, where the button is then released.
  for (int i = 1; i <= 6; ++i) moveTo(from.x + 30, from.centreY() + (onto.centreY() - from.centreY()) * i / 6.0f);
  button(from.x + 30, onto.centreY(), false);
  frames(2);
  ASSERT_NE(named("Ground").transform().parent(), nullptr) << editor->message();
  // Addresses are compared, so the parent has to be this very object and not another with the same
  // name.
  EXPECT_EQ(&named("Ground").transform().parent()->object(), &named("Light"));
  EXPECT_EQ(editor->session().undoLabel(), "Reparent Ground");

  // Select the cloud ring from its row and pull its x handle to the right.
  click(editor->widgetRect("Object:ring"));
  ASSERT_EQ(editor->selectedId(), "ring");
  const sky::Vector3 start = named("CloudRing").transform().position();
  float ox, oy, tx, ty;
  ASSERT_TRUE(editor->project(start, ox, oy));
  // A second point one unit along x gives the direction of that axis on screen, and d is the
  // length of that unit in pixels. With dx = 30 and dy = 40, d is 50 and the direction (0.6, 0.8),
  // so the grab point lies 7.2 right and 9.6 down from the origin.
  ASSERT_TRUE(editor->project(start + sky::Vector3{1, 0, 0}, tx, ty));
  const float dx = tx - ox, dy = ty - oy, d = std::sqrt(dx * dx + dy * dy);
  // Guards the divisions by d below: an axis pointing almost straight into the view would project
  // to nearly nothing and give no usable direction.
  ASSERT_GT(d, 2.0f);
  const float gx = ox + dx / d * 12, gy = oy + dy / d * 12;  // on the handle, near its root
  moveTo(gx, gy);
  button(gx, gy, true);
  // Four moves of 10 pixels along the projected axis, with the release at the last point. If a
  // unit is 50 pixels long, 40 pixels come to roughly 0.8 units, well over the 0.1 asked for.
  for (int i = 1; i <= 4; ++i) moveTo(gx + dx / d * 10 * i, gy + dy / d * 10 * i);
  button(gx + dx / d * 40, gy + dy / d * 40, false);
  frames(1);
  const sky::Vector3 moved = named("CloudRing").transform().position();
  EXPECT_GT(moved.x, start.x + 0.1f) << editor->message();
  EXPECT_NEAR(moved.y, start.y, 1e-4);
  EXPECT_NEAR(moved.z, start.z, 1e-4);
  EXPECT_EQ(editor->selectedId(), "ring") << "grabbing the handle does not pick again";
  // The drag took several moves but is a single undo step: one undo restores x, and the next
  // already takes back the reparenting.
  key(SDLK_z, KMOD_CTRL);
  EXPECT_NEAR(named("CloudRing").transform().position().x, start.x, 1e-4);
  key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(named("Ground").transform().parent(), nullptr);
  shot("dragged");
}

TEST_F(EditorWindow, HierarchyCreatesDuplicatesDeletesRenamesAndDeactivates) {
  const std::string start = editor->session().text();
  auto countNamed = [&](const std::string& n) {
    int k = 0;
    // A std::function, because the lambda has to call itself by name to go down through the
    // children.
    std::function<void(sky::SceneObject&)> walk = [&](sky::SceneObject& o) {
      k += o.name() == n;
      for (sky::Transform* c : o.transform().children())
        if (!c->object().destroyed()) walk(c->object());
    };
    for (sky::SceneObject* r : editor->session().roots()) walk(*r);
    return k;
  };
  click(editor->widgetRect("Object:ground"));
  ASSERT_EQ(editor->selectedId(), "ground");
  click(editor->widgetRect("Duplicate"));
  EXPECT_EQ(countNamed("Ground"), 2);
  // This matters for the next step: Delete acts on the selection, so it removes the copy and
  // leaves the original Ground.
  EXPECT_NE(editor->selectedId(), "ground") << "the copy is selected";
  click(editor->widgetRect("Delete"));
  EXPECT_EQ(countNamed("Ground"), 1);
  EXPECT_TRUE(editor->selectedId().empty());

  // Deleting cleared the selection. Ground is selected again because the new object is expected
  // under the selected one.
  click(editor->widgetRect("Object:ground"));
  click(editor->widgetRect("Create"));
  const std::string made = editor->selectedId();
  ASSERT_NE(editor->session().find(made), nullptr);
  EXPECT_EQ(&editor->session().find(made)->transform().parent()->object(), &named("Ground"));
  frames(1);  // the new row is drawn under its open parent
  const Rect row = editor->widgetRect("Object:" + made);
  ASSERT_GT(row.w, 0) << "the new object has a row";
  click(row);
  key(SDLK_F2);  // opens the name for typing (as a double click does; that one depends on the clock)
  // Selects the whole old name, so the typed text replaces it instead of being added to it.
  key(SDLK_a, KMOD_CTRL);
  type("Marker");
  key(SDLK_RETURN);
  EXPECT_EQ(editor->session().find(made)->name(), "Marker") << editor->message();

  editor->select(made);
  // The inspector has to be drawn for this object before its Active box has a rectangle to click.
  frames(1);
  click(editor->widgetRect("Active"));
  EXPECT_FALSE(editor->session().find(made)->activeSelf());

  for (int i = 0; i < 5; ++i) key(SDLK_z, KMOD_CTRL);
  EXPECT_EQ(editor->session().text(), start) << "five steps undone: deactivate, rename, create, delete, duplicate";
}

TEST_F(EditorWindow, FilesChangedOnDiskAreReadAgain) {
  auto waitFor = [&](const std::string& words) {
    // A limit of five seconds by the clock, since noticing a changed file may take any number of
    // frames. The loop keeps drawing frames, which lets the editor look at the disk, and ends
    // early once the words appear.
    const uint32_t until = SDL_GetTicks() + 5000;
    while (editor->message().find(words) == std::string::npos && SDL_GetTicks() < until) {
      frames(1);
      SDL_Delay(20);
    }
    return editor->message().find(words) != std::string::npos;
  };
  // A red balloon material turned green: the scene is drawn with the new colour.
  auto green = [](Colour c) { return c.g > 150 && c.r < 90 && c.b < 90 && c.g > c.r + 100; };
  const int greenBefore = count(editor->viewportRect(), green);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the wait begins.
  std::ofstream(content.path / "materials/balloon_red.json", std::ios::trunc)
      << R"({"type": "Material", "fields": {"name": "balloon_red", "color": [0.1, 0.9, 0.1, 1], "lit": false, "transparent": false}})";
  ASSERT_TRUE(waitFor("read again")) << editor->message();
  frames(2);
  EXPECT_GT(count(editor->viewportRect(), green), greenBefore + 200) << "the balloons that were red";

  // The scene file itself changed: an unedited scene takes it.
  std::string text = read(content.path / "scenes/placement.json");
  // 16 is the length of the quoted key, colon, space and quoted name. The search needs exactly
  // this spacing in the file; without a match, replace would throw.
  text.replace(text.find("\"name\": \"Ground\""), 16, "\"name\": \"Meadow\"");
  std::ofstream(content.path / "scenes/placement.json", std::ios::trunc) << text;
  // Waits for other words than the first time, so the message left by the material cannot satisfy
  // it.
  ASSERT_TRUE(waitFor("Reloaded")) << editor->message();
  EXPECT_NO_THROW(named("Meadow"));
  EXPECT_FALSE(editor->session().dirty());
}

// Starts the editor with no scene. The override takes effect because firstScene is called from
// SetUp, when the object is fully built, and not from a base constructor.
struct EditorWithoutScene : EditorWindow {
  std::string firstScene() const override { return ""; }
};

TEST_F(EditorWithoutScene, ThePickerListsTheScenesAndOpensOne) {
  EXPECT_FALSE(editor->session().isOpen());
  const Rect runner = editor->widgetRect("Scene:runner");
  ASSERT_GT(runner.w, 0) << "the scene list is offered";
  EXPECT_GT(editor->widgetRect("Scene:Loader").w, 0);
  click(runner);
  ASSERT_TRUE(editor->session().isOpen()) << editor->message();
  EXPECT_EQ(editor->session().path(), "scenes/runner.json");
  EXPECT_NO_THROW(named("Road"));
  // A widget that was not drawn has a rectangle of zero width, so the same lookup shows both that
  // the list is offered and that it has gone.
  EXPECT_EQ(editor->widgetRect("Scene:runner").w, 0) << "the picker closes";
}

TEST_F(EditorWindow, AnInvalidValueIsRefusedWithTheFieldNamed) {
  sky::SceneObject& ring = named("CloudRing");
  editor->select(ring.id());
  frames(2);
  const std::string before = editor->session().text();
  enterNumber("OrvCircle.Count", "400");
  EXPECT_TRUE(editor->messageIsError());
  EXPECT_NE(editor->message().find("OrvCircle.Count"), std::string::npos) << editor->message();
  EXPECT_EQ(named("CloudRing").expectComponent<skytoss::OrvCircle>().Count, 10);
  // The refused value leaves no trace in the scene, neither in the field nor elsewhere in its
  // text.
  EXPECT_EQ(editor->session().text(), before);
  // A status line in red at the bottom of the window says so.
  const Rect status{0, 700 - 26, 1100, 26};
  // The strip covers rows 674 to 699, which fits only the window size of 1100 by 700 set in
  // startEditor.
  EXPECT_GT(count(status, [](Colour c) { return c.r > 200 && c.g < 140 && c.b < 140; }), 30);
}

TEST_F(EditorWindow, PlayRunsTheSceneAndStopReturnsToIt) {
  editor->select(named("Ground").id());
  frames(1);
  // An unsaved edit made before playing, so that the end of the test can tell returning to the
  // edited scene from reading it again off the disk.
  ASSERT_TRUE(editor->session().edit("rename", [&] { named("Ground").setName("Floor"); }));
  const std::string before = editor->session().text();
  click(editor->widgetRect("Play"));
  ASSERT_TRUE(editor->playing()) << editor->message();
  EXPECT_EQ(editor->session().host(), nullptr) << "one game host at a time";
  frames(5);
  shot("playing");
  EXPECT_GT(count(editor->viewportRect(), [](Colour c) { return c.r + c.g + c.b > 30; }), 1000)
      << "the game draws its camera's picture";
  // The game plays in its portrait strip in the middle of the wide viewport, and reads the pointer there.
  const Rect view = editor->viewportRect();
  const sky::Vector2 screen = sky::Input::screenSize();
  EXPECT_LT(screen.x, view.w - 50) << "narrower than the viewport";
  EXPECT_NEAR(screen.y, view.h, 1.0f);
  moveTo(view.centreX(), view.centreY());
  // The strip is centred, so the middle of the viewport is also the middle of the game's screen.
  // In a viewport 600 wide with a strip of 300, the pointer at 300 lies 150 into the strip, which
  // is half of 300.
  EXPECT_NEAR(sky::Input::pointerPosition().x, screen.x * 0.5f, 2.0f);
  EXPECT_NEAR(sky::Input::pointerPosition().y, screen.y * 0.5f, 2.0f);
  click(editor->widgetRect("Stop"));
  ASSERT_FALSE(editor->playing());
  EXPECT_EQ(editor->session().text(), before);
  // Playing neither saved the rename nor dropped it.
  EXPECT_TRUE(editor->session().dirty());
}

TEST_F(EditorWindow, ASceneTheCheckRejectsAsksBeforeSaving) {
  // Gives the save something to write; without a change, the last comparison could not tell a
  // written file from an untouched one.
  ASSERT_TRUE(editor->session().edit("rename", [&] { named("Ground").setName("Floor"); }));
  // Takes a mesh away from the temporary copy, which makes the check reject the scene although the
  // edit itself is harmless.
  fs::remove(content.path / "templates/aiming/ground.mesh");
  const std::string before = read(content.path / "scenes/placement.json");
  key(SDLK_s, KMOD_CTRL);
  frames(2);
  ASSERT_TRUE(editor->askingToSave());
  // While the question is open, nothing has been written yet.
  EXPECT_EQ(read(content.path / "scenes/placement.json"), before);
  click(editor->widgetRect("Save anyway"));
  EXPECT_FALSE(editor->askingToSave());
  EXPECT_NE(read(content.path / "scenes/placement.json"), before);
}

}  // namespace

// Editor: the level editor's window (`skytoss edit`): hierarchy, inspector and viewport over a scene session.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/UiScale.h"
#include "platform/math/Vector3.h"
#include "platform/render/Renderer.h"

namespace sky {
class HeadlessHost;
}

namespace skytoss::editor {

class SceneSession;

/// How the editor starts.
struct EditorOptions {
  std::string contentDir;
  std::string dataDir;
  uint64_t seed = 1;
  std::string scene;  ///< opened at start; empty: the scene picker
  int width = 1280, height = 800;
  bool vsync = true;
  /// Keep the pixels of every shown frame for capture() (tests).
  bool keepFrames = false;
  /// Where unsaved edits are kept while the editor runs, for the next start to offer after a crash;
  /// empty: none are kept. runEditor() fills in the default ($XDG_STATE_HOME/skytoss/recovery).
  std::string recoveryDir;
  /// The interface's scale (panels, spacing, text) within 0.5..4; 0: from the display. The window's size
  /// above is in units of the editor's own layout, so it grows by the scale too.
  float uiScale = 0;
};

/// A rectangle in window coordinates (origin top-left, y down).
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  float centreX() const { return x + w / 2; }
  float centreY() const { return y + h / 2; }
};

/// The editor's window and everything in it. One per process (it owns the video system's editor window).
class Editor {
 public:
  explicit Editor(EditorOptions options);
  ~Editor();
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  /// One frame: window events, the panels, the viewport, then the picture on screen.
  void frame();
  bool running() const;
  /// Frames until the window closes; returns the exit code.
  int run();

  SceneSession& session();
  /// Id of the selected object, or empty.
  std::string selectedId() const;
  /// Every selected object's id, the primary one first.
  std::vector<std::string> selectedIds() const;
  void select(const std::string& id);
  bool playing() const;
  /// The last message shown in the window, and whether it is an error.
  const std::string& message() const;
  bool messageIsError() const;
  /// Whether the "save anyway?" question is open.
  bool askingToSave() const;
  /// The question open in the window, or empty: "Unsaved changes", "Changed on disk", "Recover unsaved edits",
  /// "Referenced elsewhere".
  std::string question() const;
  /// The fields the "Referenced elsewhere" question lists ("Path/Of/Object: Type.field").
  const std::vector<std::string>& referencesShown() const;
  /// Whether the scene has unsaved edits.
  bool unsaved() const;
  /// The folder the game plays in while playing (a fresh, throwaway one each Play); empty otherwise.
  std::string playDataDir() const;
  /// The game host while playing, or null.
  sky::HeadlessHost* game();

  Rect hierarchyRect() const;
  Rect inspectorRect() const;
  Rect viewportRect() const;
  /// The console panel (empty when hidden), and the lines it holds, oldest first.
  Rect consoleRect() const;
  std::vector<std::string> consoleLines() const;
  /// Where a named widget was drawn last frame: "Type.field", "Type.Command", "Object:<id>" (hierarchy rows),
  /// "Play", "Stop", "Save", "Undo", "Redo", "Reload". Empty when it was not drawn.
  Rect widgetRect(const std::string& key) const;
  /// The window point where a world position shows in the viewport; false when behind the view.
  bool project(const sky::Vector3& world, float& x, float& y) const;
  /// Seconds the last frame spent running and drawing the scene itself (the host's frame, the picture's
  /// copy into the viewport); the rest of a frame is the editor's own work.
  double lastSceneSeconds() const;
  /// The interface's layout scale and the window's drawable pixels per window unit.
  UiScale uiScale() const;
  /// The last frame shown in the window (keepFrames), row 0 at the bottom.
  const sky::RenderImage& capture() const;

  /// The editor's state, defined inside the editor's own files.
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

/// `skytoss edit [SCENE]`: non-zero with a message when the scene given cannot be opened.
int runEditor(const EditorOptions& options);

}  // namespace skytoss::editor

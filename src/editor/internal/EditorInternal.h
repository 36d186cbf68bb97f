// The editor's shared state and its panels, seen only by the editor's own files.
#pragma once
#include <SDL2/SDL.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "editor/Editor.h"
#include "editor/Recovery.h"
#include "editor/document/SceneSession.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Quaternion.h"
#include "platform/render/RenderSurface.h"

namespace sky {
class HeadlessHost;
}

namespace skytoss::editor {

/// The GL context of the editor window, seen by the renderer as a surface the size of the viewport. The
/// renderer draws into its own frame buffer; the editor shows that picture inside its viewport panel.
class ViewportSurface final : public sky::RenderSurface {
 public:
  ViewportSurface(SDL_Window* w, SDL_GLContext c) : window_(w), context_(c) {}
  void makeCurrent() override {
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, context_);
  }
  sky::Vector2 drawableSize() const override { return size_; }
  void present() override {}
  bool visible() const override { return false; }
  void setSize(sky::Vector2 s) { size_ = s; }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  sky::Vector2 size_{640, 480};
};

/// The orbiting view of the viewport.
struct OrbitCamera {
  sky::Vector3 target{0, 0, 0};
  float yaw = 0, pitch = 25, distance = 25;
  float fieldOfView = 60;
  sky::Quaternion rotation() const { return sky::Quaternion::euler(pitch, yaw, 0); }
  sky::Vector3 position() const { return target - (rotation() * sky::Vector3::forward()) * distance; }
};

enum class HandleMode { Move, Rotate, Scale };

/// The asset picker of asset fields (AssetPicker.cpp): a popup listing the content's files of one kind.
class AssetPicker {
 public:
  AssetPicker() = default;
  ~AssetPicker();
  AssetPicker(const AssetPicker&) = delete;
  AssetPicker& operator=(const AssetPicker&) = delete;
  /// Draws the popup `popup` (opened by the caller) listing assets of `type`, or template files; true with
  /// `chosen` set (empty: none) when one was picked. Widgets: "Asset:<path>", "AssetPreview:<path>".
  bool draw(Editor::Impl& m, const std::string& popup, std::type_index type, bool templates,
            const std::string& current, std::string& chosen);
  /// Drops the lists and previews (the content or the scene changed); needs the editor's GL context.
  void forget();

 private:
  struct Entry {
    std::string path;
    std::string info;
    uint32_t thumb = 0;  // a GL texture
    float thumbW = 0, thumbH = 0;
    sky::Color swatch;
    bool hasSwatch = false, previewed = false;
  };
  std::vector<Entry>& list(std::type_index type, bool templates);
  void preview(Entry& e, std::type_index type, bool templates);
  std::map<std::string, std::vector<Entry>> lists_;
  std::string filter_;
};

/// Snapping steps of the handles at start: positions on a grid of this size, turns by this many degrees.
inline constexpr float kGridStep = 0.5f;
inline constexpr float kAngleStep = 15.0f;

struct Editor::Impl {
  EditorOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  std::unique_ptr<ViewportSurface> surface;
  std::unique_ptr<SceneSession> session;
  std::unique_ptr<sky::HeadlessHost> game;  // the game host while playing
  std::string scratch;                      // the editor's own throwaway folder: hosts never see the player's data
  std::string playDir;                      // the game's data folder while playing
  int plays = 0;
  bool running = true;
  UiScale scale;  // of the window, chosen at start
  /// A length of the editor's own layout in window units.
  float ui(float units) const { return units * scale.layout; }
  uint32_t viewTexture = 0;
  int viewTexW = 0, viewTexH = 0;
  uint64_t lastTicks = 0;
  double sceneSeconds = 0;  // of the last frame: the host's frame and the picture's copy

  // Selection and messages.
  std::string selected;            // the primary selection: the one the inspector and handles show
  std::vector<std::string> also;   // further selected objects (ctrl/shift click, box select)
  void selectOnly(const std::string& id) { selected = id, also.clear(); }
  bool isSelected(const std::string& id) const;
  /// The live selected objects, primary first, leaving out any that lie under another selected one (they go
  /// with it).
  std::vector<sky::SceneObject*> selectionSet() const;
  /// Every live selected object, primary first (nested ones included).
  std::vector<sky::SceneObject*> selectedObjects() const;
  std::string revealed;  // the selection whose ancestors the hierarchy has opened
  std::string message;
  bool messageError = false;
  bool askSave = false;
  std::vector<std::string> saveProblems;
  bool showPicker = false;
  bool pickerListed = false;
  std::vector<std::string> pickerFiles;  // scene and template files under the content folder
  // A question before an action that would throw away unsaved edits.
  std::function<void()> pendingAction;
  std::string pendingWhat;  // "open another scene", "quit", ...
  bool askUnsaved = false;
  std::function<void()> afterSave;  // the action a save from that question was for
  // A save found the file changed on disk.
  bool askConflict = false, showBoth = false;
  std::string theirs, mine;
  // Recovered edits offered at opening.
  std::unique_ptr<RecoveryFiles> recovery;
  bool askRecover = false;
  std::string recovered;
  uint64_t keptRevision = 0;
  bool keptDirty = false;
  uint64_t lastKept = 0;
  // Deleting or reparenting an object that others refer to: asked first.
  bool askReferenced = false;
  std::vector<std::string> referencedBy;
  std::string referencedWhat;
  std::function<void()> referencedAction;
  void unlessReferenced(const sky::SceneObject& o, const std::string& what, std::function<void()> action);
  void unlessReferenced(const std::vector<sky::SceneObject*>& objects, const std::string& what,
                        std::function<void()> action);
  void deleteSelection();
  void duplicateSelection();
  // Copy and paste: the copied objects as scene text, so they paste into any scene.
  std::string clipboard, clipboardScene;
  std::vector<std::string> clipboardIds;
  /// A reference from a copied object to an object outside the copied set. Pasted into another scene it is
  /// kept when that scene has exactly one object at the same path of names in its hierarchy.
  struct OutsideReference {
    std::string slot;       // "<object>/<component>/<field>": where it lies among the copied objects
    std::string field;      // "Path/Of/Object: Type.field", for messages
    std::string target;     // the path of the object it refers to
    std::string component;  // the type of the component it refers to; empty for an object reference
  };
  std::vector<OutsideReference> clipboardOutside;
  void copySelection();
  void paste();
  /// Points the outside references of pasted objects at this scene's objects at the same paths; returns how
  /// many it kept, and names in `lost` those it could not ("Path: Type.field -> Target (why)").
  int keepOutsideReferences(const std::vector<sky::SceneObject*>& made, std::vector<std::string>& lost);
  void drawReferencedQuestion();
  AssetPicker assetPicker;
  bool saveRequested = false;
  // The console panel.
  bool showConsole = false;  // by choice (View > Console); it shows anyway while playing
  bool consoleShown() const { return showConsole || game != nullptr; }
  Rect consoleRect;
  std::deque<sky::LogLine> console;
  uint64_t logSeen = 0;
  int consoleErrors = 0;
  bool consoleScroll = false;
  void followLog();
  void drawConsole();  // Ctrl+S while a field is typed in: saved once the field has applied
  std::string hierarchySearch, componentSearch;
  std::string renaming;  // id of the object whose name is being typed in the hierarchy
  std::string renameText;

  // Layout of the last frame.
  Rect hierarchy, inspector, viewport;
  std::map<std::string, Rect> widgets;
  sky::RenderImage lastFrame;

  // Viewport interaction.
  OrbitCamera camera;
  bool frameOnNext = true;  // point the view at the scene once it has drawn
  HandleMode handleMode = HandleMode::Move;
  bool snap = false;  // the handles move on the grid and turn in steps (toolbar, or G)
  bool showUi = true;  // the scene's canvases drawn over the view (toolbar "UI", View menu); kept across scenes
  float gridStep = kGridStep, angleStep = kAngleStep;  // set in the toolbar
  int dragAxis = -1;  // -1: none, 0..2: x, y, z, 3: all three at once (the scale handle's centre)
  float dragStartX = 0, dragStartY = 0;
  sky::Vector3 dragStartPosition;
  sky::Quaternion dragStartRotation;
  std::vector<std::pair<std::string, sky::Vector3>> dragStartPositions;  // every moved object at the drag's start
  std::vector<std::pair<std::string, sky::Quaternion>> dragStartRotations;
  std::vector<std::pair<std::string, sky::Vector3>> dragStartScales;
  bool boxing = false;  // a left drag from empty space draws a selection box
  bool boxAdds = false;  // the click or box began with Ctrl or Shift held: it adds to the selection
  float boxX = 0, boxY = 0;
  bool orbiting = false, panning = false;
  bool viewportHovered = false;

  // The pointer and modifier keys as the window's events left them: the panels read these, so input pushed
  // as events (scripts, tests) drives the editor exactly as a person does.
  float mouseX = -1, mouseY = -1;
  bool mouseDown[3] = {false, false, false}, mouseClicked[3] = {false, false, false};
  bool ctrl = false, shift = false, alt = false;

  // Content watching.
  uint64_t contentStamp = 0;
  uint64_t lastWatch = 0;

  void say(const std::string& m) { message = m, messageError = false; }
  void fail(const std::string& m) { message = m, messageError = true; }
  sky::SceneObject* selection() const { return session && session->host() ? session->find(selected) : nullptr; }
  void noteWidget(const std::string& key);

  // Editor.cpp
  void openScene(const std::string& scene);
  /// Runs `action` now, or after asking about unsaved edits when there are any.
  void unlessUnsaved(const std::string& what, std::function<void()> action);
  void reloadFromDisk();
  void keepRecovery(bool now);
  void save(bool force, bool keepMine = false);
  void undo();
  void redo();
  void startPlay();
  void stopPlay();
  void watchContent();
  void handleEvent(const SDL_Event& e);
  void drawMenu();
  void drawStatus();
  void drawPicker();
  void drawSaveQuestion();
  void drawUnsavedQuestion();
  void drawConflictQuestion();
  void drawRecoverQuestion();
  // Hierarchy.cpp
  void drawHierarchy();
  // FieldsPanel.cpp
  void drawInspector();
  // Viewport.cpp
  void drawViewport();
  void drawPlacementGuides();
  void drawHandles();
  bool project(const sky::Vector3& world, float& x, float& y) const;
  sky::SceneObject* pick(float x, float y);
  /// What a viewport click that met `hit` selects: the outermost template copy holding it; a click inside
  /// the selected piece goes one level down towards `hit`, and one on `hit` itself starts at the top again.
  sky::SceneObject* clickTarget(sky::SceneObject& hit);
  void viewportMouse();
  void frameSelection();
  void frameScene();
  sky::ViewPose pose() const;
};

/// "Parent/Child" path of an object, for lists of references.
std::string pathOf(const sky::SceneObject& o);
/// The fields of objects outside `target`'s hierarchy that refer to it or to anything below it, each as
/// "Path/Of/Object: Type.field".
std::vector<std::string> referencesTo(const SceneSession& s, const sky::SceneObject& target);
/// The same for several objects going at once: fields inside any of them do not count.
std::vector<std::string> referencesTo(const SceneSession& s, const std::vector<sky::SceneObject*>& targets);
/// Every object of the session's scene, parents before children.
std::vector<sky::SceneObject*> allObjects(const SceneSession& s);

}  // namespace skytoss::editor

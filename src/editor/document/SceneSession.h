// SceneSession: one scene open for editing on the authoring host, with undo, redo, save and reload.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Host.h"

namespace sky {
class RenderSurface;
class SceneObject;
}  // namespace sky

namespace skytoss::editor {

/// Where a session finds its content and how its host is made.
struct SessionOptions {
  std::string contentDir;
  std::string dataDir;
  uint64_t seed = 1;
  sky::RenderSurface* surface = nullptr;  ///< draws through the GL renderer onto it; none: no drawing
};

/// What a save did.
struct SaveResult {
  bool saved = false;
  /// What `skytoss check` would report for the scene as it would be written; a save with any waits for force.
  std::vector<std::string> checkErrors;
  std::string error;  ///< the write failed, or the file is read-only (the old file is whole)
  /// The file changed on disk since it was read; nothing was written (save again with keepMine).
  bool changedOnDisk = false;
};

/// How a save treats what it finds.
struct SaveOptions {
  bool force = false;     ///< write even when the check reports problems
  bool keepMine = false;  ///< write over a file that changed on disk since it was read
};

/// A scene file loaded on an authoring host. Every change goes through edit(), which records an undo step as
/// the scene's text; saving writes only what changed since the file was read.
class SceneSession {
 public:
  explicit SceneSession(SessionOptions options);
  ~SceneSession();
  SceneSession(const SceneSession&) = delete;
  SceneSession& operator=(const SceneSession&) = delete;

  /// Opens a scene file by its path under the content folder (or a scene list name). ContentError when it
  /// cannot be read or loaded; the previous scene then stays open.
  void open(const std::string& scene);
  bool isOpen() const { return !path_.empty(); }
  /// Path under the content folder.
  const std::string& path() const { return path_; }
  const SessionOptions& options() const { return options_; }

  /// The authoring host; null while the scene is put away (suspend()).
  sky::HeadlessHost* host() { return host_.get(); }
  /// The scene's root objects, in order.
  std::vector<sky::SceneObject*> roots() const;
  /// An object of the scene by id, or nullptr.
  sky::SceneObject* find(const std::string& id) const;
  /// The scene's text as the writer gives it now.
  std::string text() const;

  /// Runs `change` on the live scene and records it as one undo step named `label`. When it throws, the scene
  /// goes back to how it was and the exception propagates. Returns whether anything changed.
  bool edit(const std::string& label, const std::function<void()>& change);
  /// A change made over several frames (a drag): begin before the first frame of it, commit after the last;
  /// it becomes one undo step. Commit returns whether anything changed.
  void beginEdit();
  bool editing() const { return editing_; }
  bool commitEdit(const std::string& label);
  /// Puts the scene back to how it was at beginEdit().
  void cancelEdit();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  std::string undoLabel() const;
  std::string redoLabel() const;
  bool undo();
  bool redo();
  /// Changed since it was opened or saved (undoing back to that state counts as unchanged). Cheap: it
  /// compares revision numbers, not texts.
  bool dirty() const;
  /// A number that changes with every recorded change (edits, undo, redo, reload, open).
  uint64_t revision() const { return revision_; }

  /// Writes the scene back into its file, changing only the lines of what changed. Without `force`, a scene
  /// the check would reject is not written and the result lists the reasons.
  SaveResult save(bool force = false) { return save(SaveOptions{force, false}); }
  SaveResult save(SaveOptions how);
  /// The file as it is on disk now (empty when it cannot be read).
  std::string diskText() const;
  /// Puts `text` in place of the scene as one undo step (recovered edits); the scene stays unsaved.
  /// ContentError when it does not load; the scene is then as it was.
  void replaceText(const std::string& label, const std::string& text);
  /// What the file would hold after save().
  std::string textToSave() const;
  /// Reads the file again from disk (keeping undo history as a step), e.g. after it changed there.
  void reload();
  /// What the check reports for the scene as it is now, against the content on disk.
  std::vector<std::string> check() const;
  /// Whether the file on disk differs from what was last read or written.
  bool changedOnDisk() const;

  /// Puts the scene away as text and ends the authoring host, so a game host can run in the process
  /// (scene singletons are class-wide). resume() brings back exactly that scene; when it cannot be loaded
  /// (content changed on disk) it throws and the scene stays put away, its text kept.
  void suspend();
  void resume();
  bool suspended() const { return !host_ && isOpen(); }

  /// Gives every object without an id one that no other object uses, so references and saves stay stable.
  void assignIds();

 private:
  void makeHost();
  void loadText(const std::string& text, const std::string& label = {});
  struct Step {
    std::string label, text;
    uint64_t revision = 0;
  };
  void recorded(const std::string& label, std::string before);
  SessionOptions options_;
  std::unique_ptr<sky::HeadlessHost> host_;
  std::string path_, sceneName_;
  std::string fileText_;  // the file as last read or written
  std::string baseline_;  // the writer's text of the scene as it was then
  std::string suspendedText_;
  std::string editBefore_;
  bool editing_ = false;
  std::vector<Step> undo_, redo_;
  int nextId_ = 1;
  uint64_t revision_ = 0, savedRevision_ = 0, nextRevision_ = 0;
};

}  // namespace skytoss::editor

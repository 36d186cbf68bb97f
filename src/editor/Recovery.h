// Recovery: the unsaved text of the open scene, kept in a file of its own so a crash or a kill loses nothing.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace skytoss::editor {

/// Writes and removes recovery files on a worker thread, so the frame never waits on the disk. Requests
/// are done in order; a newer write of the same file replaces one not yet started.
class RecoveryFiles {
 public:
  /// `dir` holds the files; empty: recovery is off and every call does nothing.
  explicit RecoveryFiles(std::string dir);
  ~RecoveryFiles();
  RecoveryFiles(const RecoveryFiles&) = delete;
  RecoveryFiles& operator=(const RecoveryFiles&) = delete;

  bool enabled() const { return !dir_.empty(); }
  /// The recovery file of a scene of a content folder.
  std::string fileFor(const std::string& contentDir, const std::string& scene) const;
  /// Queues writing `text` as the recovery of that scene.
  void keep(const std::string& contentDir, const std::string& scene, std::string text);
  /// Queues removing the scene's recovery file.
  void drop(const std::string& contentDir, const std::string& scene);
  /// The recovered text of a scene, if a file for it exists (after waiting for queued work).
  std::optional<std::string> find(const std::string& contentDir, const std::string& scene);
  /// Waits until every queued request is done.
  void flush();

 private:
  struct Job {
    std::string file;
    std::optional<std::string> text;  // none: remove
  };
  void work();
  std::string dir_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> queue_;
  bool busy_ = false, stop_ = false;
  std::thread worker_;
};

}  // namespace skytoss::editor

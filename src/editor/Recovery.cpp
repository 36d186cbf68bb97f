/*
 * Each keep or drop becomes a Job on queue_, guarded by mutex_, and one worker thread carries the
 * jobs out with the lock released. busy_ covers the job in hand, so flush, and through it find,
 * can tell an empty queue from finished work.
 */
#include "editor/Recovery.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/content/SceneText.h"

namespace skytoss::editor {

namespace fs = std::filesystem;

RecoveryFiles::RecoveryFiles(std::string dir) : dir_(std::move(dir)) {
  if (enabled()) worker_ = std::thread([this] { work(); });
}

RecoveryFiles::~RecoveryFiles() {
  if (!enabled()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  // The worker leaves only once the queue is empty, so this waits until the requests still queued
  // are carried out.
  worker_.join();
}

std::string RecoveryFiles::fileFor(const std::string& contentDir, const std::string& scene) const {
  // One folder per content folder, so two checkouts editing "scenes/Level2.json" keep apart.
  std::error_code ec;
  const std::string root = fs::weakly_canonical(contentDir, ec).generic_string();
  // The folder name depends on these numbers: changing them leaves recovery files already on disk
  // unfound.
  uint64_t h = 1469598103934665603ull;
  for (char c : root) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return (fs::path(dir_) / hex / fs::path(scene).lexically_normal()).string();
}

void RecoveryFiles::keep(const std::string& contentDir, const std::string& scene, std::string text) {
  if (!enabled()) return;
  Job job{fileFor(contentDir, scene), std::move(text)};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the last job may be replaced, which keeps the order: A, A becomes one write, while A,
    // B, A stays three jobs.
    if (!queue_.empty() && queue_.back().file == job.file) queue_.back() = std::move(job);
    else queue_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void RecoveryFiles::drop(const std::string& contentDir, const std::string& scene) {
  if (!enabled()) return;
  Job job{fileFor(contentDir, scene), std::nullopt};
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A waiting write of the same file is replaced by the removal, so it never reaches the disk.
    if (!queue_.empty() && queue_.back().file == job.file) queue_.back() = std::move(job);
    else queue_.push_back(std::move(job));
  }
  wake_.notify_all();
}

void RecoveryFiles::flush() {
  if (!enabled()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

std::optional<std::string> RecoveryFiles::find(const std::string& contentDir, const std::string& scene) {
  if (!enabled()) return std::nullopt;
  flush();
  std::ifstream in(fileFor(contentDir, scene), std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void RecoveryFiles::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping with nothing left to do
    Job job = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Unlocked during disk work, so keep and drop can queue meanwhile.
    lock.unlock();
    std::error_code ec;
    if (job.text) {
      fs::create_directories(fs::path(job.file).parent_path(), ec);
      // An exception leaving the thread's function would end the program.
      try {
        sky::writeFileAtomically(job.file, *job.text);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "skytoss edit: cannot keep the recovery file: %s\n", e.what());
      }
    } else {
      fs::remove(job.file, ec);
    }
    lock.lock();
    busy_ = false;
    idle_.notify_all();
  }
}

}  // namespace skytoss::editor

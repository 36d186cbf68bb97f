// The host: runs the frame in the platform's fixed order over the runtime and the platform services.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Runtime.h"
#include "platform/input/Input.h"

namespace sky {

/// How a host is set up.
struct HostOptions {
  float frameTime = 1.0f / 60.0f;  ///< the fixed frame time of headless hosts
  uint64_t seed = 1;
  std::string dataDir;     ///< save data; empty: the user's default
  std::string contentDir;  ///< authored content; empty: the shipped content
  bool authoring = false;
};

/// Watches a host's frames from outside the game (replay recording).
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  /// Before anything of the frame runs, with the real time the host was given.
  virtual void frameStarting(float realSeconds) = 0;
  /// After the end-of-frame phase.
  virtual void frameFinished() = 0;
};

/// Runs frames. Subclasses provide input, rendering and the clock's source.
class Host {
 public:
  explicit Host(HostOptions options);
  virtual ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  Runtime& runtime() { return *runtime_; }
  InputState& input() { return input_; }
  const HostOptions& options() const { return options_; }

  /// One frame of `realSeconds`, in the platform's order (docs/architecture.md, the frame).
  void frame(float realSeconds);
  /// Number of physics steps run so far.
  int64_t physicsSteps() const { return physicsSteps_; }
  /// Adds an input source pumped at the start of each frame, before the input's observers.
  void addInputSource(InputSource* s) { sources_.push_back(s); }
  void removeInputSource(InputSource* s) { std::erase(sources_, s); }

  // Application notifications.
  void notifyPaused(bool paused);
  void notifyFocus(bool focused);
  void notifyQuitting();
  /// One observer at a time; nullptr removes it.
  void setFrameObserver(FrameObserver* o) { observer_ = o; }

 protected:
  virtual void renderFrame();

 private:
  HostOptions options_;
  std::unique_ptr<Runtime> runtime_;
  InputState input_;
  std::vector<InputSource*> sources_;
  FrameObserver* observer_ = nullptr;
  double physicsAccumulator_ = 0;
  int64_t physicsSteps_ = 0;
};

/// A host with no window: a fixed frame time and scripted input. Tests and the bot run on it.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HostOptions options = {});
  ScriptedInput& script() { return script_; }
  /// Runs `frames` frames of the fixed frame time.
  void step(int frames = 1);
  /// Runs whole frames until at least `seconds` of real time have passed.
  void runFor(float seconds);
  /// Runs frames until `done()` holds or `maxFrames` ran; returns whether it held.
  template <class F>
  bool runUntil(F&& done, int maxFrames = 100000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      step();
    }
    return done();
  }

 private:
  ScriptedInput script_;
};

}  // namespace sky

// WindowHost: the host on a desktop window with a GL context, real time and SDL input.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/Host.h"
#include "platform/window/SdlInput.h"

namespace sky {

class RenderSurface;

/// How the window is opened.
struct WindowOptions {
  int width = 540;   ///< window units; portrait by default
  int height = 960;
  bool fullscreen = false;
  bool vsync = true;
  /// A hidden window and fixed frame times (HostOptions::frameTime): tests, screenshots, autoplay.
  bool offscreen = false;
  /// False: the window's mouse, keys, focus and minimising do not reach the game (a replay drives it);
  /// closing it still ends the run.
  bool liveInput = true;
  /// Frame rate when the game asks for none.
  int defaultFrameRate = 60;
  std::string title = "Skytoss";
};

/// Opens the window at construction (Error when it cannot) and registers its RenderSurface as a runtime
/// service, so installing the platform services gives it the GL renderer.
class WindowHost : public Host {
 public:
  explicit WindowHost(HostOptions options = {}, WindowOptions window = {});
  ~WindowHost() override;

  RenderSurface& surface();
  /// Runs frames until the window closes, stop() is called or `maxFrames` ran (-1: no limit); returns frames run.
  int64_t run(int64_t maxFrames = -1);
  /// `frames` frames: events, the frame with the real time since the last one, then the frame-rate wait.
  void step(int frames = 1);
  /// Ends run() after the current frame.
  void stop() { running_ = false; }
  bool running() const { return running_; }
  /// Drawable size in pixels.
  Vector2 drawableSize() const;
  /// Window size in window units.
  Vector2 windowSize() const;
  /// The frame rate aimed at: the game's request, else the default; <= 0 means unlimited.
  int frameRateGoal() const;
  bool paused() const { return paused_; }

 private:
  void handle(WindowEvent e);
  void stepOnce();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool running_ = true;
  bool paused_ = false;
  bool quitting_ = false;
};

}  // namespace sky

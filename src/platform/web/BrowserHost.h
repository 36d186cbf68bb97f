// BrowserHost: the host in a web page: a WebGL 2 canvas, touch and mouse, frames driven by the browser.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/host/Host.h"

namespace sky {

class RenderSurface;

/// Opens the page's canvas (#canvas) as a WebGL 2 surface at the device pixel ratio (Error when it
/// cannot) and registers it as a runtime service, so installing the platform services gives it the GL
/// renderer. The canvas keeps the size the page's style gives it, through resizes and rotation.
class BrowserHost : public Host {
 public:
  explicit BrowserHost(HostOptions options = {});
  ~BrowserHost() override;

  /// Hands the frames to the browser's animation frames and returns at once. `afterFrame` runs after
  /// each frame.
  void start(std::function<void()> afterFrame = {});
  /// At the browser's clock `nowMs`: the frames of the game's rate that are due (none when this
  /// animation frame comes too soon, up to a third of a second's worth when the browser fell behind),
  /// the last one drawn.
  void animationFrame(double nowMs);

  RenderSurface& surface();
  /// Drawable size in pixels (the canvas's backing store).
  Vector2 drawableSize() const;
  /// The canvas's size in CSS pixels.
  Vector2 cssSize() const;
  /// The rate of game frames: the game's request, else 60.
  int frameRateGoal() const;
  bool paused() const { return paused_; }
  /// Frames run so far, and the animation frames they ran in.
  int64_t frames() const { return frames_; }
  int64_t animationFrames() const { return animationFrames_; }
  /// Milliseconds the last frame took to run (drawing included when it drew), and their average and
  /// worst since the last reset.
  double lastFrameCostMs() const { return lastCostMs_; }
  double averageFrameCostMs() const { return costFrames_ ? costSumMs_ / costFrames_ : 0.0; }
  double worstFrameCostMs() const { return worstCostMs_; }
  void resetFrameCosts() { costSumMs_ = 0, costFrames_ = 0, worstCostMs_ = 0; }

  /// The page was hidden (another tab, the phone's home screen) or shown again.
  void pageVisibility(bool visible);
  /// The page is going away (tab closed, navigated off): the game hears that it quits.
  void pageLeaving();
  /// The quit key (Escape) was pressed: a page cannot close itself, so the game pauses as when hidden
  /// and the page says how to go on, until resumeFromQuit().
  void quitToPause();
  void resumeFromQuit();
  bool pausedByQuit() const { return pausedByQuit_; }

 protected:
  /// Draws only the last of the frames one animation frame runs.
  void renderFrame() override;

 private:
  void pause();
  void resume();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool paused_ = false;
  bool hidden_ = false;
  bool pausedByQuit_ = false;
  bool quitting_ = false;
  int64_t frames_ = 0, animationFrames_ = 0;
  double lastCostMs_ = 0, costSumMs_ = 0, worstCostMs_ = 0;
  int64_t costFrames_ = 0;
};

}  // namespace sky

// A platform service that takes part in the frame (physics, tweens, animation, rendering, audio).
#pragma once

namespace sky {

/// Hooks a service gets at its places in the frame; the host calls them in the frame order.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  /// One fixed physics step, after the components' physics-step routines.
  virtual void physicsStep(float step) {}
  /// After the sequences resumed: tweens and animation advance.
  virtual void animate(float delta, float unscaledDelta) {}
  /// Drawing, for hosts that render.
  virtual void render() {}
  /// The end of the frame, after end-of-frame destruction.
  virtual void endOfFrame() {}
};

}  // namespace sky

// Frame time of the running host: scaled and unscaled, fixed step, time scale, frame count.
#pragma once
#include <cstdint>

namespace sky {

/// The clock the host advances once per frame.
struct Clock {
  double time = 0;           ///< scaled seconds since start
  double unscaledTime = 0;   ///< real seconds since start
  float delta = 0;           ///< scaled seconds of this frame
  float unscaledDelta = 0;   ///< real seconds of this frame
  float scale = 1;           ///< global time scale
  float fixedStep = 0.02f;   ///< physics step length in game seconds
  float maxDelta = 1.0f / 3.0f;
  double fixedTime = 0;      ///< game time of the last physics step
  int64_t frameCount = 0;
  bool inFixedStep = false;  ///< true while physics-step routines run
  bool paused = false;       ///< the application is paused: game time does not advance

  /// Advances one frame of `realSeconds`, capped at maxDelta.
  void advance(float realSeconds);
};

namespace detail {
/// The clock Time reads; never null (a clock of its own until a host sets one). Inline readers, as
/// game code asks for the frame time in every per-frame hook.
extern Clock* currentClock;
}  // namespace detail

/// Read access to the current host's clock, for game code.
namespace Time {
/// The clock in use; the host sets it.
inline Clock& clock() { return *detail::currentClock; }
void setClock(Clock* c);
/// Scaled frame time (the fixed step inside physics-step routines).
inline float delta() {
  const Clock& c = *detail::currentClock;
  return c.inFixedStep ? c.fixedStep : c.delta;
}
inline float unscaledDelta() { return detail::currentClock->unscaledDelta; }
/// Scaled seconds since start.
inline float time() {
  const Clock& c = *detail::currentClock;
  return static_cast<float>(c.inFixedStep ? c.fixedTime : c.time);
}
inline float unscaledTime() { return static_cast<float>(detail::currentClock->unscaledTime); }
inline float fixedStep() { return detail::currentClock->fixedStep; }
inline float scale() { return detail::currentClock->scale; }
void setScale(float s);
inline int64_t frameCount() { return detail::currentClock->frameCount; }
}  // namespace Time

}  // namespace sky

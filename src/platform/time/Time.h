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

/// Read access to the current host's clock, for game code.
namespace Time {
/// The clock in use; the host sets it.
Clock& clock();
void setClock(Clock* c);
/// Scaled frame time (the fixed step inside physics-step routines).
float delta();
float unscaledDelta();
/// Scaled seconds since start.
float time();
float unscaledTime();
float fixedStep();
float scale();
void setScale(float s);
int64_t frameCount();
}  // namespace Time

}  // namespace sky

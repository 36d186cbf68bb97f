/*
 * Advances the frame clock and swaps the clock that the Time readers follow, falling back to a
 * local one when given null.
 */
#include "platform/time/Time.h"

#include <algorithm>

namespace sky {

void Clock::advance(float realSeconds) {
  // With the default maxDelta, a 2 s hitch counts as 1/3 s.
  float real = std::clamp(realSeconds, 0.0f, maxDelta);
  unscaledDelta = real;
  unscaledTime += real;
  delta = paused ? 0.0f : real * scale;
  time += delta;
  ++frameCount;
}

namespace {
Clock fallbackClock;
}  // namespace

Clock* detail::currentClock = &fallbackClock;

namespace Time {
void setClock(Clock* c) { detail::currentClock = c ? c : &fallbackClock; }
void setScale(float s) { detail::currentClock->scale = std::max(0.0f, s); }
}  // namespace Time

}  // namespace sky

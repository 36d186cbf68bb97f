/*
 * Steps a clock by capped real time and scaled game time, and answers the Time queries from
 * whichever clock is current, with delta and time switching to their fixed values while
 * inFixedStep is set.
 */
#include "platform/time/Time.h"

#include <algorithm>

namespace sky {

void Clock::advance(float realSeconds) {
  // With maxDelta at a third of a second, a 2 s stall adds 0.33 s; negative input adds nothing.
  float real = std::clamp(realSeconds, 0.0f, maxDelta);
  unscaledDelta = real;
  unscaledTime += real;
  delta = paused ? 0.0f : real * scale;
  time += delta;
  ++frameCount;
}

namespace {
Clock fallbackClock;
Clock* current = &fallbackClock;
}  // namespace

namespace Time {
Clock& clock() { return *current; }
// Null selects the fallback clock, so current always points at a clock.
void setClock(Clock* c) { current = c ? c : &fallbackClock; }
float delta() { return current->inFixedStep ? current->fixedStep : current->delta; }
float unscaledDelta() { return current->unscaledDelta; }
float time() { return static_cast<float>(current->inFixedStep ? current->fixedTime : current->time); }
float unscaledTime() { return static_cast<float>(current->unscaledTime); }
float fixedStep() { return current->fixedStep; }
float scale() { return current->scale; }
void setScale(float s) { current->scale = std::max(0.0f, s); }
int64_t frameCount() { return current->frameCount; }
}  // namespace Time

}  // namespace sky
